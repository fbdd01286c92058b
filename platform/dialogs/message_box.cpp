#include "platform/dialogs/message_box.h"

#include "platform/core/responder.h"
#include "platform/dialogs/path_wrapping.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<MsgBoxResult> buttonsOf(int style) {
    using R = MsgBoxResult;
    switch (style & 0x7) {
    case MsgBoxStyle::OkCancel:
        return {R::Ok, R::Cancel};
    case MsgBoxStyle::AbortRetryIgnore:
        return {R::Abort, R::Retry, R::Ignore};
    case MsgBoxStyle::YesNoCancel:
        return {R::Yes, R::No, R::Cancel};
    case MsgBoxStyle::YesNo:
        return {R::Yes, R::No};
    case MsgBoxStyle::RetryCancel:
        return {R::Retry, R::Cancel};
    default:
        return {R::Ok};
    }
}

QMessageBox::StandardButton standardButton(MsgBoxResult r) {
    switch (r) {
    case MsgBoxResult::Ok:
        return QMessageBox::Ok;
    case MsgBoxResult::Cancel:
        return QMessageBox::Cancel;
    case MsgBoxResult::Abort:
        return QMessageBox::Abort;
    case MsgBoxResult::Retry:
        return QMessageBox::Retry;
    case MsgBoxResult::Ignore:
        return QMessageBox::Ignore;
    case MsgBoxResult::Yes:
        return QMessageBox::Yes;
    case MsgBoxResult::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case MsgBoxStyle::Critical:
        return QMessageBox::Critical;
    case MsgBoxStyle::Question:
        return QMessageBox::Question;
    case MsgBoxStyle::Exclamation:
        return QMessageBox::Warning;
    case MsgBoxStyle::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Escape (and the window's close button) answers Cancel where there is one and the only button of a
// one-button box; a box that offers neither (Yes/No, Abort/Retry/Ignore) must be answered with one of
// its buttons. Left to itself, Qt would let Escape press No, or Abort.
class ClassicMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    void setEscapable(bool escapable) { m_escapable = escapable; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!m_escapable && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!m_escapable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool m_escapable = true;
};

// The widest a line of the box can grow before Qt wraps anywhere (its own rule: the screen's width less
// room around the box, at most 1000), less the icon and the margins beside the text.
int widestPathLine(const QMessageBox& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 1024;
    const int boxWidth = available <= 1024 ? available : std::min(available - 480, 1000);
    return boxWidth - 120;
}

// Paths in the text are shown whole while they fit (path_wrapping.h). A screen reader reads the text as
// given, without the invisible joiners.
void keepPathsOnOneLine(QMessageBox& box, const QString& prompt) {
    const QString shown = keepPathsWhole(prompt, box.fontMetrics(), widestPathLine(box));
    if (shown == prompt)
        return;
    box.setText(shown);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(prompt);
}

} // namespace

MsgBoxResult MsgBox(const QString& prompt, int style, const QString& title, QWidget* parent) {
    MessageBoxRequest request{prompt, style, title.isEmpty() ? QCoreApplication::applicationName() : title,
                              parent};
    if (auto answer = askResponder(request))
        return *answer;

    const std::vector<MsgBoxResult> buttons = buttonsOf(style);
    ClassicMessageBox box(iconOf(style), request.title, prompt, QMessageBox::NoButton, parent);
    keepPathsOnOneLine(box, prompt);
    for (MsgBoxResult b : buttons)
        box.addButton(standardButton(b));
    const std::size_t defaultIndex = static_cast<std::size_t>((style >> 8) & 0x3);
    if (defaultIndex < buttons.size())
        box.setDefaultButton(standardButton(buttons[defaultIndex]));
    const bool canEscape = buttons.size() == 1 ||
                           std::find(buttons.begin(), buttons.end(), MsgBoxResult::Cancel) != buttons.end();
    box.setEscapable(canEscape);
    if (canEscape)
        box.setEscapeButton(standardButton(buttons.size() == 1 ? buttons[0] : MsgBoxResult::Cancel));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (MsgBoxResult b : buttons) {
        if (clicked == box.button(standardButton(b)))
            return b;
    }
    return buttons.size() == 1 ? buttons[0] : MsgBoxResult::Cancel;
}

} // namespace platform
