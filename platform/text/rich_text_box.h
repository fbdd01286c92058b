#pragma once
// The rich-text box: a plain-text editing widget that stays quick on files of 100 MiB, with the
// properties, methods and events the editor and the find dialog rely on.
//
// Positions and lengths count characters of the box's document, where a line break is one character,
// whatever style Text() reports it in. Reading Text(), SelText() or isEmpty() never changes the box.
//
// Events:
// - KeyPress(keyAscii): for every key press that produces a character (printable characters, Enter = 13,
//   Backspace = 8, Tab = 9), before the character takes effect. A handler that sets keyAscii to 0
//   swallows the key; one that sets another character makes the box take that one instead. Keys that
//   produce no character (Delete, arrows, Home, ...) raise no KeyPress.
// - MouseDown(button, shift, position): for a press of any mouse button over the text, after the box has
//   moved the caret for it (so any SelChange of the press comes first).
// - SelChange(): whenever the selection or the caret position changes, once per change, by typing,
//   clicking, keyboard movement, Find, setSelText or an edit message.

#include "platform/core/result.h"
#include "platform/text/send_message.h"
#include "platform/text/text_codec.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>

class QPlainTextEdit;
class QTextDocument;

namespace platform {

class RichTextEdit;

class RichTextBox : public QWidget {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);
    ~RichTextBox() override;

    // The whole text, line breaks in the box's style (that of the file last loaded, LF otherwise).
    // Copies the text: call it when the whole text is needed, not on every key.
    QString Text() const;
    // Replaces the whole text (line breaks in any style); the style and encoding stay as they were.
    void setText(const QString& text);
    // True when the box holds no text; cheap whatever the size.
    bool isEmpty() const;

    // Number of selected characters, 0 when only the caret stands.
    std::int64_t SelLength() const;
    // The selected characters, line breaks in the box's style.
    QString SelText() const;
    // Replaces the selection with `text` or, with nothing selected, inserts it at the caret; the caret
    // then stands after the inserted text. Undoable.
    void setSelText(const QString& text);

    // Searches from the end of the current selection to the end of the text for `word`, ignoring letter
    // case and matching inside words, without wrapping around. On a match selects it, scrolls it into
    // view and returns the index of its first character; otherwise returns -1 and leaves the selection
    // as it was. An empty word finds nothing.
    std::int64_t Find(const QString& word);

    // Replaces the box's text with the file's (see text_codec.h for how bytes become text). The box then
    // reports line breaks and saves in the file's style and encoding. On failure the text stays as it was.
    Result<void> LoadFile(const QString& path);
    // Writes Text() to the file in the box's encoding (see text_file.h); no line end is added.
    Result<void> SaveFile(const QString& path) const;

    TextEncoding encoding() const { return m_encoding; }
    LineBreakStyle lineBreaks() const { return m_lineBreaks; }

    // The handle through which SendMessageA reaches this box; unique for the box's lifetime and never
    // reused by a later box.
    WindowHandle hWnd() const { return m_handle; }

    // Gives the box the keyboard focus and activates its window; a hidden window is shown first.
    void SetFocus();

    // Carries out one of the edit messages of send_message.h; false for an unknown message.
    bool handleEditMessage(std::int32_t message);

    // The widget that edits and shows the text, and its document (for tests and benchmarks).
    QPlainTextEdit* editor() const;
    const QTextDocument* document() const;

    QSize sizeHint() const override;

signals:
    void KeyPress(int& keyAscii);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void SelChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class RichTextEdit;
    void reportSelectionIfChanged();

    RichTextEdit* m_edit;
    WindowHandle m_handle;
    TextEncoding m_encoding = TextEncoding::Utf8;
    LineBreakStyle m_lineBreaks = LineBreakStyle::Lf;
    int m_reportedAnchor = 0;
    int m_reportedPosition = 0;
};

} // namespace platform
