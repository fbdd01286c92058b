/*
 * Settles the caption first, so that the responder and the real dialog get the same one, and shows
 * the dialog only when no responder answers.
 */
#include "platform/dialogs/input_box.h"

#include "platform/core/responder.h"

#include <QCoreApplication>
#include <QInputDialog>

namespace platform {

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                QWidget* parent) {
    InputBoxRequest request{prompt, title.isEmpty() ? QCoreApplication::applicationName() : title,
                            defaultText, parent};
    // Two optionals are nested here: the outer one is empty when nobody answered, the inner one
    // when the answer is Cancel.
    if (auto answer = askResponder(request))
        return *answer;

    QInputDialog box(parent);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(request.title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace platform
