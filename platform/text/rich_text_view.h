#pragma once
// The rich-text box's view of its text model: a scroll area that lays out and paints only the lines on
// screen (see line_layouts.h), with the keyboard and mouse editing of a plain-text box on Linux, drag
// and drop, input methods and the accessibility text interfaces.
//
// Lines are not wrapped: a line wider than the view scrolls sideways with the horizontal scroll bar.
//
// The view reports each key that produces a character through keyPress() before acting on it (the
// handler may change or swallow it), each mouse press through mousePressed() after it has moved the
// caret, and each change of the selection or caret through selectionChanged(), once per change.

#include "platform/text/line_layouts.h"
#include "platform/text/model/text_model.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>

#include <cstdint>
#include <functional>

namespace platform {

class TextChangeNotice;

class RichTextView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    RichTextView(text::TextModel& model, QWidget* parent);

    const text::TextModel& model() const { return m_model; }

    std::uint64_t anchor() const { return m_selection.anchor; }
    std::uint64_t position() const { return m_selection.position; }
    std::uint64_t selectionStart() const { return std::min(m_selection.anchor, m_selection.position); }
    std::uint64_t selectionEnd() const { return std::max(m_selection.anchor, m_selection.position); }
    bool hasSelection() const { return m_selection.anchor != m_selection.position; }
    // Selects from `anchor` to `position` (the caret), each kept inside the text and on a character.
    void setSelection(std::uint64_t anchor, std::uint64_t position);
    QString selectedText() const;

    // Replaces the selection with `text` (or inserts it at the caret); the caret then stands after it.
    void replaceSelection(const QString& text, text::EditKind kind = text::EditKind::Other);
    // The same for an arbitrary stretch (the accessibility interface's edits).
    void replaceRange(std::uint64_t from, std::uint64_t to, const QString& text);
    void cut();
    void copy();
    void paste();
    void undo();
    void redo();
    void selectAll();

    // The model's whole text was replaced (`notice` made before it was): the caret goes to the start,
    // the view to the top.
    void textReplaced(const TextChangeNotice& notice);

    // Where the caret would stand for `position`, in viewport coordinates.
    QRect cursorRect(std::uint64_t position);
    // The position nearest to a viewport point.
    std::uint64_t positionAt(QPoint point);
    void ensureVisible(std::uint64_t position);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // A text loaded by its head (see text_model.h) is made whole, or given its end, by whoever reads the
    // rest: the view asks before anything that needs the whole text (an edit, Select All, a copy of
    // pending text), and for the end when Ctrl+End or the scroll bar goes there.
    struct Completion {
        std::function<bool()> complete; // false when it stays incomplete (cancelled, or the user told why)
        std::function<void()> showEnd;
    };
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    // True once the text is whole, made so first if need be.
    bool makeComplete();
    // Runs `change`, which settles pending text, keeping the caret, the selection and the top line on the
    // bytes they stood on.
    void keepPlaceWhile(const std::function<void()>& change);

signals:
    void keyPress(int& keyAscii);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class RichTextAccessible;
    enum class Unit { Character, Word, Line };

    // Editing by key: true when the key was one of ours.
    bool handleShortcut(QKeyEvent* event);
    void typeCharacter(int character, Qt::KeyboardModifiers modifiers);
    void moveTo(std::uint64_t position, bool extend);
    void deleteBackward(bool word);
    void deleteForward(bool word);
    std::uint64_t nextCharacter(std::uint64_t position) const;
    std::uint64_t previousCharacter(std::uint64_t position) const;
    std::uint64_t nextWord(std::uint64_t position) const;
    std::uint64_t previousWord(std::uint64_t position) const;
    std::uint64_t lineMove(std::uint64_t position, std::int64_t lines);
    void selectAround(std::uint64_t position, Unit unit, bool extend);
    void startDrag();
    void setPrimarySelection() const;
    void scrolledTo(int value);
    void insertFromMime(const QMimeData* mime, std::uint64_t position);

    // Every edit goes through here: the model's, then what of the view it changes.
    void edit(std::uint64_t from, std::uint64_t to, const QString& text, text::EditKind kind);
    void reportSelection();
    void tellSelection(); // to assistive technology
    // After an edit inside one line (`line`, from `column` on, its length changed by `delta`) only that
    // line is laid out and painted again; after any other change everything.
    void textChanged(const TextChangeNotice& notice, bool withinLine = false, std::uint64_t line = 0,
                     std::uint64_t column = 0, std::int64_t delta = 0);
    QRect lineRect(std::uint64_t line) const;
    void updateScrollBars();
    int visibleLines() const;
    std::uint64_t firstVisibleLine() const;
    int lineY(std::uint64_t line) const;
    qreal xOffset() const;

    text::TextModel& m_model;
    LineLayouts m_layouts;
    Completion m_completion;
    text::Selection m_selection;
    text::Selection m_reported;
    text::Selection m_reportedSelection; // as told to assistive technology, start and end
    qreal m_wantedX = -1; // the column kept by up and down moves
    qreal m_widestSeen = 0;

    // The mouse.
    bool m_selecting = false;
    Unit m_selectingBy = Unit::Character;
    text::Selection m_selectedUnit; // the word or line a double or triple click selected
    QPoint m_lastMouse;
    QPoint m_pressPoint;
    bool m_mayDrag = false;
    QBasicTimer m_autoScroll;
    QBasicTimer m_tripleClick;
    QPoint m_doubleClickPoint;
    // A drop over the view shows where it would go.
    std::int64_t m_dropPosition = -1;
    bool m_dragging = false;

    // Input method composition.
    QString m_preedit;
    int m_preeditCursor = 0;
};

} // namespace platform
