#pragma once
// What a screen reader reads of the box's view: the text and editable-text accessibility interfaces
// over the text model (caret, selection, text at an offset by character, word, line), reading only the
// lines around the offset asked about.

#include <QAccessibleWidget>

namespace platform {

class RichTextView;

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
};

} // namespace platform
