#pragma once
// The modal input box: a prompt, a title and a one-line entry field with OK and Cancel.
//
// Cancel is its own outcome: InputBox() gives no value when the user cancels, the typed text (which may
// be empty) when the user confirms. A caller that wants the classic answer, an empty string on Cancel,
// takes `InputBox(...).value_or(QString())`. A box given no title shows the application's name.

#include <QString>

#include <optional>

class QWidget;

namespace platform {

struct InputBoxRequest {
    using Answer = std::optional<QString>; // no value: the user pressed Cancel
    QString prompt;
    QString title; // the caption actually shown: the application's name when the caller gave none
    QString defaultText;
    QWidget* parent = nullptr;
};

std::optional<QString> InputBox(const QString& prompt, const QString& title = {},
                                const QString& defaultText = {}, QWidget* parent = nullptr);

} // namespace platform
