#include "platform/text/rich_text_accessible.h"

#include "platform/text/rich_text_view.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace platform {

namespace {

// Offsets of the accessibility interface are ints: text beyond them is out of its reach.
int toOffset(std::uint64_t position) { return static_cast<int>(std::min<std::uint64_t>(position, INT_MAX)); }
std::uint64_t toPosition(int offset) { return static_cast<std::uint64_t>(std::max(0, offset)); }

constexpr std::uint64_t kMostRead = 64 * 1024; // of a very long line, around the offset

QString toQString(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QAccessibleInterface* makeAccessible(const QString&, QObject* object) {
    if (auto* view = qobject_cast<RichTextView*>(object))
        return new RichTextAccessible(view);
    return nullptr;
}

} // namespace

RichTextAccessible::RichTextAccessible(RichTextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void RichTextAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    (void)installed;
}

RichTextView* RichTextAccessible::view() const { return static_cast<RichTextView*>(widget()); }

void* RichTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State RichTextAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString RichTextAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return text(0, std::min(characterCount(), static_cast<int>(kMostRead)));
    return QAccessibleWidget::text(kind);
}

void RichTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !view()->hasSelection())
        return;
    *startOffset = toOffset(view()->selectionStart());
    *endOffset = toOffset(view()->selectionEnd());
}

int RichTextAccessible::selectionCount() const { return view()->hasSelection() ? 1 : 0; }

void RichTextAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void RichTextAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        view()->setSelection(view()->position(), view()->position());
}

void RichTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        view()->setSelection(toPosition(startOffset), toPosition(endOffset));
}

int RichTextAccessible::cursorPosition() const { return toOffset(view()->position()); }

void RichTextAccessible::setCursorPosition(int position) {
    view()->setSelection(toPosition(position), toPosition(position));
}

QString RichTextAccessible::text(int startOffset, int endOffset) const {
    return toQString(view()->model().text(toPosition(startOffset), toPosition(endOffset)));
}

int RichTextAccessible::characterCount() const { return toOffset(view()->model().length()); }

QString RichTextAccessible::textOf(std::uint64_t start, std::uint64_t end, int* startOffset, int* endOffset) const {
    *startOffset = toOffset(start);
    *endOffset = toOffset(end);
    return toQString(view()->model().text(start, end));
}

void RichTextAccessible::boundsAt(std::uint64_t offset, QAccessible::TextBoundaryType type, std::uint64_t& start,
                                  std::uint64_t& end) const {
    const text::TextModel& model = view()->model();
    const std::uint64_t length = model.length();
    offset = std::min(offset, length);
    if (type == QAccessible::NoBoundary) {
        start = 0;
        end = length;
        return;
    }
    const std::uint64_t line = model.lineOf(offset);
    const std::uint64_t lineStart = model.lineStart(line);
    const std::uint64_t lineEnd = line + 1 < model.lineCount() ? model.lineStart(line + 1) : length;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        start = lineStart;
        end = lineEnd;
        return;
    }
    if (type == QAccessible::CharBoundary) {
        start = model.characterStart(offset);
        const std::u16string here = model.text(start, start + 1);
        end = std::min(length, start + (!here.empty() && QChar::isHighSurrogate(here[0]) ? 2 : 1));
        return;
    }
    // Words and sentences, found in the line (or the stretch of a long line) around the offset.
    const std::uint64_t from = std::max(lineStart, offset > kMostRead ? offset - kMostRead : 0);
    const std::uint64_t to = std::min(lineEnd, offset + kMostRead);
    const QString window = toQString(model.text(from, to));
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               window);
    finder.setPosition(static_cast<qsizetype>(offset - from));
    qsizetype before = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    qsizetype after = finder.toNextBoundary();
    if (before < 0)
        before = 0;
    if (after < 0)
        after = window.size();
    start = from + static_cast<std::uint64_t>(before);
    end = from + static_cast<std::uint64_t>(after);
}

QString RichTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
    std::uint64_t start = 0, end = 0;
    boundsAt(toPosition(offset), boundaryType, start, end);
    return textOf(start, end, startOffset, endOffset);
}

QString RichTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    std::uint64_t start = 0, end = 0;
    boundsAt(toPosition(offset), boundaryType, start, end);
    if (start == 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    boundsAt(start - 1, boundaryType, start, end);
    return textOf(start, end, startOffset, endOffset);
}

QString RichTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    std::uint64_t start = 0, end = 0;
    boundsAt(toPosition(offset), boundaryType, start, end);
    if (end >= view()->model().length()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    boundsAt(end, boundaryType, start, end);
    return textOf(start, end, startOffset, endOffset);
}

QRect RichTextAccessible::characterRect(int offset) const {
    RichTextView* v = view();
    const QRect caret = v->cursorRect(toPosition(offset));
    const QRect next = v->cursorRect(toPosition(offset) + 1);
    const int width = next.top() == caret.top() ? std::max(1, next.left() - caret.left()) : 1;
    const QRect local(caret.left(), caret.top(), width, caret.height());
    return QRect(v->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int RichTextAccessible::offsetAtPoint(const QPoint& point) const {
    RichTextView* v = view();
    return toOffset(v->positionAt(v->viewport()->mapFromGlobal(point)));
}

void RichTextAccessible::scrollToSubstring(int startIndex, int) { view()->ensureVisible(toPosition(startIndex)); }

QString RichTextAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return QString();
}

void RichTextAccessible::deleteText(int startOffset, int endOffset) {
    view()->replaceRange(toPosition(startOffset), toPosition(endOffset), QString());
}

void RichTextAccessible::insertText(int offset, const QString& text) {
    view()->replaceRange(toPosition(offset), toPosition(offset), text);
}

void RichTextAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    view()->replaceRange(toPosition(startOffset), toPosition(endOffset), text);
}

} // namespace platform
