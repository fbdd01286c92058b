#pragma once
// The modal message box, with the classic style numbers: buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/
// Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel) plus an icon (16 critical, 32 question,
// 48 warning, 64 information) plus a default button (0 first, 256 second, 512 third). A box given no
// title shows the application's name as its caption.

#include <QString>

class QWidget;

namespace platform {

enum class MsgBoxResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

namespace MsgBoxStyle {
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;
} // namespace MsgBoxStyle

struct MessageBoxRequest {
    using Answer = MsgBoxResult;
    QString prompt;
    int style = 0;
    QString title; // the caption actually shown: the application's name when the caller gave none
    QWidget* parent = nullptr;
};

// Shows the box modally and returns the button pressed. An empty `title` means "no caption given".
MsgBoxResult MsgBox(const QString& prompt, int style = MsgBoxStyle::OkOnly, const QString& title = {},
                    QWidget* parent = nullptr);

} // namespace platform
