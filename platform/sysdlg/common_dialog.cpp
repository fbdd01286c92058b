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

// The chosen path, and whether the dialog has asked before replacing a file there.
struct SaveChoice {
    QString path;
    bool replaceAsked = false;
};

std::optional<SaveChoice> chooseSaveFile(const SaveFileRequest& request) {
    if (auto answer = askResponder(request))
        return *answer ? std::optional(SaveChoice{**answer, false}) : std::nullopt;
    // The same record a host fills: the starting name (with its folder, where the dialog starts), the
    // title and the owner. The dialog asks before a file is replaced, and No keeps it open.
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
    record.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&record))
        return std::nullopt;
    return SaveChoice{pathFromBytes(std::string(file.c_str())), true};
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
        std::optional<SaveChoice> chosen = chooseSaveFile(request);
        if (!chosen || chosen->path.isEmpty())
            return DialogOutcome::Cancelled;
        if (chosen->replaceAsked || !exists(chosen->path) || confirmReplace(chosen->path, m_dialogTitle, parent)) {
            m_fileName = chosen->path;
            return DialogOutcome::Confirmed;
        }
        request.fileName = chosen->path;
    }
}

} // namespace platform
