#include "platform/dialogs/common_dialog.h"

#include "platform/bridge/path_text.h"
#include "platform/core/responder.h"
#include "platform/dialogs/message_box.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(CommonDialog) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

std::optional<QString> chooseSaveFile(const SaveFileRequest& request) {
    if (auto answer = askResponder(request))
        return *answer;

    QFileDialog dialog(request.parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The replace question is ours, so that it is asked the same way whichever dialog is shown.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// A dangling symbolic link counts as existing too: saving writes through it.
bool exists(const QString& path) {
    struct stat info;
    return ::lstat(pathToBytes(path).c_str(), &info) == 0;
}

} // namespace

bool confirmReplace(const QString& path, const QString& title, QWidget* parent) {
    const QString prompt =
        Texts::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
    const int style = MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2;
    return MsgBox(prompt, style, title, parent) == MsgBoxResult::Yes;
}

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
