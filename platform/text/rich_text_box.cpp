#include "platform/text/rich_text_box.h"

#include "platform/text/document_file.h"
#include "platform/text/document_loader.h"
#include "platform/text/rich_text_edit.h"
#include "platform/text/text_file.h"
#include "platform/text/text_search.h"
#include "platform/text/window_handles.h"

#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace platform {

namespace {

// The document keeps each line break as a paragraph separator; the box reports them in its style.
QString withLineBreaks(QString text, LineBreakStyle style) {
    switch (style) {
    case LineBreakStyle::CrLf:
        return text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    case LineBreakStyle::Cr:
        return text.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
    case LineBreakStyle::Lf:
        break;
    }
    return text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent)
    : QWidget(parent), m_edit(new RichTextEdit(this)), m_handle(registerWindowHandle(this)) {
    // A fixed scroll bar keeps the text's width fixed: every change of it lays out all lines again.
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setGeometry(rect());
    setFocusProxy(m_edit);
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, &RichTextBox::reportSelectionIfChanged);
    connect(m_edit, &QPlainTextEdit::selectionChanged, this, &RichTextBox::reportSelectionIfChanged);
}

RichTextBox::~RichTextBox() {
    unregisterWindowHandle(m_handle);
}

QString RichTextBox::Text() const {
    // toRawText keeps characters that toPlainText would change (a no-break space becomes a space there).
    return withLineBreaks(m_edit->document()->toRawText(), m_lineBreaks);
}

void RichTextBox::setText(const QString& text) {
    m_edit->setGeometry(rect());
    loadTextIntoEditor(*m_edit, text);
}

bool RichTextBox::isEmpty() const {
    return m_edit->document()->isEmpty();
}

std::int64_t RichTextBox::SelLength() const {
    const QTextCursor cursor = m_edit->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

QString RichTextBox::SelText() const {
    return withLineBreaks(m_edit->textCursor().selectedText(), m_lineBreaks);
}

void RichTextBox::setSelText(const QString& text) {
    m_edit->insertPlainText(text);
}

std::int64_t RichTextBox::Find(const QString& word) {
    const TextRange match = findIgnoringCase(*m_edit->document(), word, m_edit->textCursor().selectionEnd());
    if (!match.found())
        return -1;
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(static_cast<int>(match.start));
    cursor.setPosition(static_cast<int>(match.start + match.length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
    return match.start;
}

Result<void> RichTextBox::LoadFile(const QString& path) {
    const QByteArray bytes = TRY(readFileBytes(path));
    // The editing widget takes the box's size now rather than when a hidden box is first shown: a
    // change of its width after the load would lay out every line of the text again.
    m_edit->setGeometry(rect());
    m_lineBreaks = lineBreakStyleOf(bytes);
    m_encoding = loadBytesIntoEditor(*m_edit, bytes);
    return {};
}

Result<void> RichTextBox::SaveFile(const QString& path) const {
    return writeDocumentFile(path, *m_edit->document(), m_encoding, m_lineBreaks);
}

void RichTextBox::SetFocus() {
    QWidget* top = window();
    if (!top->isVisible())
        top->show();
    top->raise();
    top->activateWindow();
    m_edit->setFocus(Qt::OtherFocusReason);
}

bool RichTextBox::handleEditMessage(std::int32_t message) {
    switch (message) {
    case WM_CUT:
        m_edit->cut();
        return true;
    case WM_COPY:
        m_edit->copy();
        return true;
    case WM_PASTE:
        m_edit->paste();
        return true;
    case EM_UNDO:
        m_edit->undo();
        return true;
    default:
        return false;
    }
}

QSize RichTextBox::sizeHint() const {
    return m_edit->sizeHint();
}

void RichTextBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_edit->setGeometry(rect());
}

QPlainTextEdit* RichTextBox::editor() const {
    return m_edit;
}

const QTextDocument* RichTextBox::document() const {
    return m_edit->document();
}

void RichTextBox::reportSelectionIfChanged() {
    const QTextCursor cursor = m_edit->textCursor();
    if (cursor.anchor() == m_reportedAnchor && cursor.position() == m_reportedPosition)
        return;
    m_reportedAnchor = cursor.anchor();
    m_reportedPosition = cursor.position();
    emit SelChange();
}

} // namespace platform
