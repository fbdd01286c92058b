#include "platform/sysdlg/common_dialog.h"

#include "platform/bridge/path_text.h"
#include "platform/core/responder.h"
#include "platform/dialogs/replace_question.h"
#include "platform/sysdlg/file_dialogs.h"

#include <sys/stat.h>

#include <string>

namespace platform {

namespace {

// Characters a chosen path may have: far more than any path the system takes.
constexpr DWORD pathCapacity = 8192;

std::optional<QString> chooseSaveFile(const SaveFileRequest& request) {
    if (auto answer = askResponder(request))
        return *answer;
    // The same record a host fills: the starting name (with its folder, where the dialog starts), the
    // title and the owner; the replace question is ours, so that it is asked the same way whichever
    // dialog answered.
    const std::string start = pathToBytes(request.fileName);
    std::string file(3 * std::size_t(pathCapacity), '\0');
    if (start.size() < file.size())
        file.replace(0, start.size(), start);
    const std::string title = request.title.toStdString();
    OPENFILENAMEA record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = reinterpret_cast<HWND>(request.parent);
    record.lpstrFile = file.data();
    record.nMaxFile = pathCapacity;
    record.lpstrTitle = title.empty() ? nullptr : title.c_str();
    record.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetSaveFileNameA(&record))
        return std::nullopt;
    return pathFromBytes(std::string(file.c_str()));
}

// A dangling symbolic link counts as existing too: saving writes through it.
bool exists(const QString& path) {
    struct stat info;
    return ::lstat(pathToBytes(path).c_str(), &info) == 0;
}

} // namespace

DialogOutcome CommonDialog::ShowSave(QWidget* parent) {
    SaveFileRequest request{m_dialogTitle, m_fileName, parent};
    for (;;) {
        std::optional<QString> chosen = chooseSaveFile(request);
        if (!chosen || chosen->isEmpty())
            return DialogOutcome::Cancelled;
        if (!exists(*chosen) || confirmReplace(*chosen, m_dialogTitle, parent)) {
            m_fileName = *chosen;
            return DialogOutcome::Confirmed;
        }
        request.fileName = *chosen;
    }
}

} // namespace platform
