#include "platform/dialogs/replace_question.h"

#include "platform/dialogs/message_box.h"

#include <QFileInfo>

namespace platform {

bool confirmReplace(const QString& path, const QString& title, QWidget* parent) {
    const QString prompt =
        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
    const int style = MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2;
    return MsgBox(prompt, style, title, parent) == MsgBoxResult::Yes;
}

} // namespace platform
