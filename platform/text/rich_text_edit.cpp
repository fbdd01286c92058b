/*
 * Offers each character a key press produces to the box's KeyPress handlers before the editing
 * widget acts on it. The press is reduced to a character code, sent by reference and compared with
 * what comes back: an unchanged code lets the original event through, 0 stops it, and another code
 * is turned into a new key event. Presses that produce no character go straight to the widget.
 */
#include "platform/text/rich_text_edit.h"

#include "platform/text/rich_text_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kTab = 9;

// The character a key press produces, 0 for keys that produce none (movement, Delete, shortcuts).
int characterOf(const QKeyEvent& event) {
    // These keys are settled before modifiers or text are looked at, so Ctrl+Backspace still gives
    // 8.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Tab:
        return kTab;
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool shortcutChord = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) &&
                               !(modifiers & Qt::AltModifier); // Ctrl+Alt is AltGr on some layouts
    const QString text = event.text();
    if (shortcutChord || text.isEmpty())
        return 0;
    // Going through UCS-4 makes a surrogate pair one code; only the first character of the text
    // counts.
    const char32_t character = text.toUcs4().value(0);
    if (character < 0x20 || character == 0x7f)
        return 0;
    return static_cast<int>(character);
}

QKeyEvent keyEventFor(int character, const QKeyEvent& original) {
    switch (character) {
    case kEnter:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    case kBackspace:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    case kTab:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    default: {
        const char32_t ucs4 = static_cast<char32_t>(character);
        // Only Shift is carried over, so a held Alt cannot turn the replacement into a shortcut.
        return QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, original.modifiers() & Qt::ShiftModifier,
                         QString::fromUcs4(&ucs4, 1));
    }
    }
}

} // namespace

RichTextEdit::RichTextEdit(RichTextBox* box) : QPlainTextEdit(box), m_box(box) {}

void RichTextEdit::keyPressEvent(QKeyEvent* event) {
    const int produced = characterOf(*event);
    if (produced == 0) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    int keyAscii = produced;
    emit m_box->KeyPress(keyAscii);
    if (keyAscii == produced) {
        QPlainTextEdit::keyPressEvent(event);
    } else if (keyAscii == 0) {
        // Accepted, so that Qt does not offer the swallowed key to the parent widget.
        event->accept();
    } else {
        QKeyEvent replaced = keyEventFor(keyAscii, *event);
        QPlainTextEdit::keyPressEvent(&replaced);
        // Qt decides on passing the key to the parent by the original event, so the answer is
        // copied back to it.
        event->setAccepted(replaced.isAccepted());
    }
}

void RichTextEdit::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    emit m_box->MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

} // namespace platform
