#pragma once
// What a screen reader reads of the box's view: the text and editable-text accessibility interfaces
// over the text model (caret, selection, text at an offset by character, word, line), reading only the
// lines around the offset asked about, and the notices of what each edit changed.
//
// Offsets are the model's positions, so a line break is one character: it reads as "\n" however the
// file spells it. A client may ask for any range (the whole text of a file of 1 GiB included); it gets
// at most kMostSent characters of it at once. Nothing a client asks raises an exception into the
// toolkit: a request that fails answers with empty text.

#include <QAccessibleWidget>
#include <QString>

#include <cstdint>

namespace platform {

class RichTextView;

namespace text {
class TextModel;
}

// The most characters one answer or one change notice carries (2 bytes each).
inline constexpr std::uint64_t kMostSent = 1024 * 1024;

// The text of [from, to) as assistive technology reads it: one character a position, every line break
// "\n"; at most kMostSent characters.
QString accessibleText(const text::TextModel& model, std::uint64_t from, std::uint64_t to);

// What one edit of the view changes, told to assistive technology: made just before the edit (it keeps
// the text about to go), sent once the edit is made. It costs nothing while no assistive technology
// listens; what it keeps is bounded: a change longer than kMostSent is told as its first kMostSent
// characters.
class TextChangeNotice {
public:
    TextChangeNotice(const RichTextView& view, std::uint64_t from, std::uint64_t to);
    void send(RichTextView* view) const;

private:
    bool m_listening = false;
    std::uint64_t m_from = 0;
    std::uint64_t m_to = 0;
    std::uint64_t m_lengthBefore = 0;
    QString m_removed;
    // The two characters after the stretch: a CR before it and an LF after it may become one line break.
    QString m_after;
};

class RichTextAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
public:
    explicit RichTextAccessible(RichTextView* view);

    // Makes Qt's accessibility ask for this interface for every RichTextView.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    RichTextView* view() const;
    // The stretch [start, end) of the boundary kind holding `offset`.
    void boundsAt(std::uint64_t offset, QAccessible::TextBoundaryType type, std::uint64_t& start,
                  std::uint64_t& end) const;
    QString textOf(std::uint64_t start, std::uint64_t end, int* startOffset, int* endOffset) const;
    void wholeFor(std::uint64_t start, std::uint64_t end) const;
};

} // namespace platform
