#pragma once
// An OPENFILENAMEA with buffers of its own, as a host fills one: the file buffer has the room the header
// asks for (three bytes a character) and a guard after it that no dialog may touch.

#include "platform/sysdlg/file_dialogs.h"

#include <string>

namespace testing_support {

class OpenFileRecord {
public:
    static constexpr std::size_t guardSize = 16;
    static constexpr char guardByte = '\x7F';

    OpenFileRecord(DWORD flags, DWORD maxFile, std::string defaultName = {}, std::string filter = {},
                   std::string initialDir = {}, std::string title = {})
        : m_file(3 * std::size_t(maxFile) + guardSize, '\0'), m_fileTitle(3 * 261, '\0'),
          m_filter(std::move(filter) + '\0'), m_initialDir(std::move(initialDir)), m_title(std::move(title)) {
        m_file.replace(0, defaultName.size(), defaultName);
        m_file.replace(3 * std::size_t(maxFile), guardSize, guardSize, guardByte);
        record.lStructSize = sizeof(OPENFILENAMEA);
        record.lpstrFilter = m_filter.c_str();
        record.nFilterIndex = 1;
        record.lpstrFile = m_file.data();
        record.nMaxFile = maxFile;
        record.lpstrFileTitle = m_fileTitle.data();
        record.nMaxFileTitle = 261;
        record.lpstrInitialDir = m_initialDir.c_str();
        record.lpstrTitle = m_title.c_str();
        record.Flags = flags;
    }
    OpenFileRecord(const OpenFileRecord&) = delete;
    OpenFileRecord& operator=(const OpenFileRecord&) = delete;

    // The file buffer up to its first pair of NULs, the pair included.
    std::string answer() const { return m_file.substr(0, m_file.find(std::string(2, '\0')) + 2); }
    std::string fileTitle() const { return m_fileTitle.c_str(); }
    bool guardIntact() const {
        return m_file.substr(3 * std::size_t(record.nMaxFile)) == std::string(guardSize, guardByte);
    }
    const std::string& fileBuffer() const { return m_file; }

    OPENFILENAMEA record{};

private:
    std::string m_file, m_fileTitle, m_filter, m_initialDir, m_title;
};

} // namespace testing_support
