#pragma once
// The rich-text box: a plain-text editing widget that stays quick on files of 100 MiB, with the
// properties, methods and events the editor and the find dialog rely on.
//
// Positions and lengths count characters of the box's document (UTF-16 units), where a line break is
// one character however it is spelled. They are 64-bit here (SelLength, Find), so that they stay exact
// in a file of any size, past 2^31 too; where the toolkit has only an int, as the accessibility
// interface's offsets and the scroll bar's lines, positions past INT_MAX read as INT_MAX (see
// rich_text_accessible.cpp) and the scroll bar stops at line INT_MAX, while the caret still moves on
// by the keys. Each line keeps the line break it was loaded with; Text() and
// SelText() report each as it is spelled. Reading Text(), SelText() or isEmpty() never changes the box.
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

#include "platform/clipboard/clipboard.h"
#include "platform/core/result.h"
#include "platform/text/document_file.h"
#include "platform/text/model/text_model.h"
#include "platform/text/send_message.h"
#include "platform/text/text_codec.h"

#include <QPoint>
#include <QString>
#include <QFileSystemWatcher>
#include <QWidget>

#include <cstdint>

namespace platform {

class BackgroundIndex;
class RichTextView;

class RichTextBox : public QWidget {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);
    ~RichTextBox() override;

    // The whole text, each line break as its line spells it. Copies the text: call it when the whole
    // text is needed, not on every key.
    QString Text() const;
    // Replaces the whole text, its line breaks (in any style) written in the box's style; the style and
    // encoding stay as they were.
    void setText(const QString& text);
    // True when the box holds no text; cheap whatever the size.
    bool isEmpty() const;
    // The whole text as it now stands, for the clipboard: taken at once whatever the size, its text
    // made only when a program pastes it.
    Clipboard::DeferredText deferredText() const;

    // Number of selected characters, 0 when only the caret stands.
    std::int64_t SelLength() const;
    // The selected characters, line breaks as spelled.
    QString SelText() const;
    // Replaces the selection with `text` or, with nothing selected, inserts it at the caret; the caret
    // then stands after the inserted text. Undoable.
    void setSelText(const QString& text);

    // Searches from the end of the current selection to the end of the text for `word`, ignoring letter
    // case and matching inside words, without wrapping around. On a match selects it, scrolls it into
    // view and returns the index of its first character; otherwise returns -1 and leaves the selection
    // as it was. An empty word finds nothing.
    std::int64_t Find(const QString& word);

    // Replaces the box's text with the file's (see text_codec.h for how bytes become text): only a
    // regular file is read. Text typed later takes the line break of its line. On failure the text stays
    // as it was. A very large file shows its head at once while the rest is read (see
    // background_index.h); what needs the whole text (Text, SelText of pending text, Find, an edit, Save)
    // waits for it first, and does nothing when the user cancels the wait (Text() is then empty).
    Result<void> LoadFile(const QString& path);
    // The same, with a shape of its own (for tests).
    Result<void> LoadFile(const QString& path, const LoadShape& shape);
    // Makes the whole text ready (see LoadFile): false when it is not (cancelled, or the user was told).
    bool completeText();
    // Writes the text to the file (see text_file.h and document_file.h): an unedited file's very bytes;
    // no line end added.
    Result<void> SaveFile(const QString& path);

    TextEncoding encoding() const { return m_model.encoding(); }
    // The spelling of the first line break of the file last loaded (LF otherwise).
    LineBreakStyle lineBreaks() const { return m_model.lineBreaks(); }

    // The handle through which SendMessageA reaches this box; unique for the box's lifetime and never
    // reused by a later box.
    WindowHandle hWnd() const { return m_handle; }

    // Gives the box the keyboard focus and activates its window; a hidden window is shown first.
    void SetFocus();

    // Carries out one of the edit messages of send_message.h; false for an unknown message.
    bool handleEditMessage(std::int32_t message);

    // The widget that edits and shows the text, and its model (for tests and benchmarks).
    RichTextView* editor() const { return m_view; }
    const text::TextModel& model() const { return m_model; }

    QSize sizeHint() const override;

signals:
    void KeyPress(int& keyAscii);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void SelChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchLoadedFile();
    // Tells the user, once per load, that another program changed the file being read on demand.
    void noticeChange();

    text::TextModel m_model;
    BackgroundIndex* m_index;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_changeTold = false;
    RichTextView* m_view;
    WindowHandle m_handle;
};

} // namespace platform
