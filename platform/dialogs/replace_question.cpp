/*
 * Names the file without its folder in the question and reduces the answer to a bool that is true
 * for Yes alone.
 */
#include "platform/dialogs/replace_question.h"

#include "platform/dialogs/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(CommonDialog) }; // the translator's context of this file's texts
} // namespace

namespace platform {

bool confirmReplace(const QString& path, const QString& title, QWidget* parent) {
    const QString prompt =
        Texts::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
    // 4 + 48 + 256 = 308; the parts use separate bits, so MsgBox can mask each one out again.
    const int style = MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2;
    return MsgBox(prompt, style, title, parent) == MsgBoxResult::Yes;
}

} // namespace platform
