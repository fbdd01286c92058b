/*
 * Answers assistive technology's questions about the view and tells it what each edit changed. A
 * question arrives with int offsets, which become model positions; boundsAt turns an offset and a
 * boundary kind into a stretch, textOf trims it and has pending text loaded, and accessibleText
 * reads it with one character for each position. Requests that change the text, the caret or the
 * selection go on to the view. The interface keeps no text of its own and asks the view and its
 * model afresh at each call. A TextChangeNotice does keep text: it must be built before the edit
 * and sent after it, since it compares the two lengths.
 */
#include "platform/text/rich_text_accessible.h"

#include "platform/text/rich_text_view.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <type_traits>

namespace platform {

namespace {

// Offsets of the accessibility interface are ints: text beyond them is out of its reach.
int toOffset(std::uint64_t position) {
    // The limit comes before the cast: position 3,000,000,000 reads as 2,147,483,647, where a bare
    // cast could turn negative.
    return static_cast<int>(std::min<std::uint64_t>(position, INT_MAX));
}
std::uint64_t toPosition(int offset) {
    // A negative offset means the start of the text; converted as it is, -1 would become the
    // largest 64-bit position.
    return static_cast<std::uint64_t>(std::max(0, offset));
}

constexpr std::uint64_t kMostRead = 64 * 1024; // of a very long line, around the offset

// Answers a client's question, or `fallback` when answering fails (out of memory, most likely): an
// exception must never travel up through the toolkit's event loop.
template <class Answer, class Value = std::invoke_result_t<Answer&>>
Value guarded(Answer&& answer, Value fallback) noexcept {
    try {
        return answer();
    } catch (...) {
        return fallback;
    }
}

// Carries out a client's request; one that fails leaves the text as it was.
template <class Request> void attempt(Request&& request) noexcept {
    try {
        request();
    } catch (...) {
    }
}

QAccessibleInterface* makeAccessible(const QString&, QObject* object) {
    if (auto* view = qobject_cast<RichTextView*>(object))
        return new RichTextAccessible(view);
    // Null tells Qt that this factory does not serve the object, so that it goes on to its other
    // factories.
    return nullptr;
}

} // namespace

QString accessibleText(const text::TextModel& model, std::uint64_t from, std::uint64_t to) {
    // An end past the text, or too far from the start, is pulled in; a start at or past the end
    // then leaves nothing to read.
    to = std::min({to, model.length(), from + kMostSent});
    if (to <= from)
        return QString();
    // This may hold more units than there are positions: "a", CR LF, "b" is four units but three
    // positions, and comes out as the three characters "a\nb".
    const std::u16string spelled = model.text(from, to);
    QString out;
    out.reserve(static_cast<qsizetype>(to - from));
    for (std::size_t i = 0; i < spelled.size(); ++i) {
        const char16_t c = spelled[i];
        if (c == u'\r') {
            out.append(QLatin1Char('\n'));
            if (i + 1 < spelled.size() && spelled[i + 1] == u'\n')
                ++i;
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

TextChangeNotice::TextChangeNotice(const RichTextView& view, std::uint64_t from, std::uint64_t to)
    : m_listening(QAccessible::isActive()), m_from(std::min(from, to)), m_to(std::max(from, to)) {
    if (!m_listening)
        return;
    const text::TextModel& model = view.model();
    m_lengthBefore = model.length();
    // The end is limited first and the start by it, which keeps from <= to <= length. With a
    // length of 10, the range 8 to 20 becomes 8 to 10; left at 20, send() would count ten
    // characters as removed that were never there.
    m_to = std::min(m_to, m_lengthBefore);
    m_from = std::min(m_from, m_to);
    try {
        m_removed = accessibleText(model, m_from, m_to);
        m_after = accessibleText(model, m_to, m_to + 2);
    } catch (...) {
        // Without the text that goes, the change is still told, with its length right; without even that
        // it is not told at all, and the edit goes ahead.
        m_after.clear();
        try {
            // Spaces stand in for the text that could not be read, one for each position up to the
            // limit.
            m_removed = QString(static_cast<qsizetype>(std::min(m_to - m_from, kMostSent)), QLatin1Char(' '));
        } catch (...) {
            m_listening = false;
        }
    }
}

void TextChangeNotice::send(RichTextView* view) const {
    // Listening may have stopped since the notice was made. If it began only after that, nothing
    // was kept of the old text, so this edit is not told.
    if (!m_listening || !QAccessible::isActive())
        return;
    try {
        const auto lengthNow = static_cast<std::int64_t>(view->model().length());
        const auto removedCount = static_cast<std::int64_t>(m_to - m_from);
        // The inserted length follows from the two text lengths. If 5 positions go and the length
        // falls from 100 to 98, then 5 + 98 - 100 = 3 came in.
        std::int64_t insertedCount = removedCount + lengthNow - static_cast<std::int64_t>(m_lengthBefore);
        QString removed = m_removed;
        // Take CR, "X", LF, which is three positions: removing "X" leaves CR LF, a single one, so
        // the count is 1 + 1 - 3 = -1. One character of m_after is then added and the removed text
        // reads "X\n".
        if (insertedCount < 0) {
            // A CR left before the stretch and an LF after it joined into one line break: the LF went too.
            removed += m_after.left(static_cast<qsizetype>(-insertedCount));
            insertedCount = 0;
        }
        // Read from the model as it is now, which is why the edit must be made before this runs.
        const QString inserted =
            accessibleText(view->model(), m_from, m_from + static_cast<std::uint64_t>(insertedCount));
        const int position = toOffset(m_from);
        if (removed.isEmpty() && inserted.isEmpty())
            return;
        if (removed.isEmpty()) {
            QAccessibleTextInsertEvent event(view, position, inserted);
            QAccessible::updateAccessibility(&event);
        } else if (inserted.isEmpty()) {
            QAccessibleTextRemoveEvent event(view, position, removed);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(view, position, removed, inserted);
            QAccessible::updateAccessibility(&event);
        }
    } catch (...) {
        // Out of memory for the notice: the edit itself is made and stands.
    }
}

RichTextAccessible::RichTextAccessible(RichTextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

void RichTextAccessible::install() {
    // The static's initialiser runs once however often install() is called, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(makeAccessible);
        return true;
    }();
    (void)installed;
}

RichTextView* RichTextAccessible::view() const {
    return static_cast<RichTextView*>(widget());
}

void* RichTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The result is a void pointer, so the cast to the exact base has to happen here: each base
    // lies at its own address within the object, and a plain `this` would be read as the wrong
    // one.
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
    // The value is just the head of the text, at most kMostRead characters; a client reads the
    // rest by offsets.
    if (kind == QAccessible::Value)
        return text(0, std::min(characterCount(), static_cast<int>(kMostRead)));
    // The view is the part of the box that takes the focus, so it is what a reader announces: it goes
    // by the box's name unless it has one of its own.
    if (kind == QAccessible::Name && view()->accessibleName().isEmpty() && view()->parentWidget())
        return view()->parentWidget()->accessibleName();
    return QAccessibleWidget::text(kind);
}

void RichTextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // There is at most one selection, with index 0; for another index, or with nothing selected,
    // both offsets stay 0.
    if (selectionIndex != 0 || !view()->hasSelection())
        return;
    *startOffset = toOffset(view()->selectionStart());
    *endOffset = toOffset(view()->selectionEnd());
}

int RichTextAccessible::selectionCount() const {
    return view()->hasSelection() ? 1 : 0;
}

void RichTextAccessible::addSelection(int startOffset, int endOffset) {
    // The view holds one selection, so adding one replaces what was selected.
    setSelection(0, startOffset, endOffset);
}

void RichTextAccessible::removeSelection(int selectionIndex) {
    // A selection that starts and ends at the caret is empty, so the caret stays where it is.
    if (selectionIndex == 0)
        view()->setSelection(view()->position(), view()->position());
}

void RichTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        attempt([&] { view()->setSelection(toPosition(startOffset), toPosition(endOffset)); });
}

int RichTextAccessible::cursorPosition() const {
    return toOffset(view()->position());
}

void RichTextAccessible::setCursorPosition(int position) {
    attempt([&] { view()->setSelection(toPosition(position), toPosition(position)); });
}

QString RichTextAccessible::text(int startOffset, int endOffset) const {
    return guarded(
        [&] {
            wholeFor(toPosition(startOffset), toPosition(endOffset));
            return accessibleText(view()->model(), toPosition(startOffset), toPosition(endOffset));
        },
        QString());
}

// Text still pending (a file shown from its head) is read whole before a reader is given it.
void RichTextAccessible::wholeFor(std::uint64_t start, std::uint64_t end) const {
    // Although const, this can make the view load the rest of the file, so a read that meets a
    // pending stretch may take long.
    if (view()->model().meetsPending(start, end))
        view()->makeComplete();
}

int RichTextAccessible::characterCount() const {
    return toOffset(view()->model().length());
}

QString RichTextAccessible::textOf(std::uint64_t start, std::uint64_t end, int* startOffset,
                                   int* endOffset) const {
    // Cut before the offsets are handed out, so that *endOffset tells where the returned text
    // really stops and a client can go on from there.
    end = std::min(end, start + kMostSent);
    wholeFor(start, end);
    *startOffset = toOffset(start);
    *endOffset = toOffset(end);
    return accessibleText(view()->model(), start, end);
}

void RichTextAccessible::boundsAt(std::uint64_t offset, QAccessible::TextBoundaryType type,
                                  std::uint64_t& start, std::uint64_t& end) const {
    const text::TextModel& model = view()->model();
    const std::uint64_t length = model.length();
    // The position just after the last character is allowed, as the caret can stand there.
    offset = std::min(offset, length);
    if (type == QAccessible::NoBoundary) {
        start = 0;
        end = length;
        return;
    }
    const std::uint64_t line = model.lineOf(offset);
    const std::uint64_t lineStart = model.lineStart(line);
    // A line includes its break, and the last one ends with the text: in "ab\ncd" the lines are
    // [0, 3) and [3, 5).
    const std::uint64_t lineEnd = line + 1 < model.lineCount() ? model.lineStart(line + 1) : length;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        start = lineStart;
        end = lineEnd;
        return;
    }
    if (type == QAccessible::CharBoundary) {
        // An offset in the second half of a character beyond U+FFFF goes back to its first: if it
        // takes positions 4 and 5, offset 5 gives [4, 6). At the end of the text nothing is read
        // and the stretch is empty.
        start = model.characterStart(offset);
        const std::u16string here = model.text(start, start + 1);
        end = std::min(length, start + (!here.empty() && QChar::isHighSurrogate(here[0]) ? 2 : 1));
        return;
    }
    // Words and sentences, found in the line (or the stretch of a long line) around the offset.
    const std::uint64_t from = std::max(lineStart, offset > kMostRead ? offset - kMostRead : 0);
    const std::uint64_t to = std::min(lineEnd, offset + kMostRead);
    // Each position is one character here, even for a CR LF, so an index in the window plus `from`
    // is a position in the model. The sums at the end rely on that.
    const QString window = accessibleText(model, from, to);
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               window);
    finder.setPosition(static_cast<qsizetype>(offset - from));
    // A boundary at the offset itself opens the stretch. In "one two", offset 5 steps back to 4
    // and on to 7, giving "two"; offset 3 is a boundary already and gives [3, 4), the space.
    qsizetype before = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    qsizetype after = finder.toNextBoundary();
    // The finder answers -1 when it has no boundary left in that direction; the window's own edge
    // then serves.
    if (before < 0)
        before = 0;
    if (after < 0)
        after = window.size();
    start = from + static_cast<std::uint64_t>(before);
    end = from + static_cast<std::uint64_t>(after);
}

QString RichTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    return guarded(
        [&] {
            std::uint64_t start = 0, end = 0;
            // The offsets set to -1 above are replaced in textOf, once the stretch is known.
            boundsAt(toPosition(offset), boundaryType, start, end);
            return textOf(start, end, startOffset, endOffset);
        },
        QString());
}

QString RichTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    return guarded(
        [&] {
            std::uint64_t start = 0, end = 0;
            boundsAt(toPosition(offset), boundaryType, start, end);
            // Nothing comes before the first stretch: the text is empty and both offsets stay -1.
            if (start == 0)
                return QString();
            // The position before a stretch belongs to the previous one. By line in "ab\ncd",
            // offset 4 gives [3, 5), then position 2 gives [0, 3).
            boundsAt(start - 1, boundaryType, start, end);
            return textOf(start, end, startOffset, endOffset);
        },
        QString());
}

QString RichTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    return guarded(
        [&] {
            std::uint64_t start = 0, end = 0;
            boundsAt(toPosition(offset), boundaryType, start, end);
            if (end >= view()->model().length())
                return QString();
            // The end is exclusive, so it is the next stretch's first position. By word in "one
            // two", offset 1 gives [0, 3), and position 3 then gives the space.
            boundsAt(end, boundaryType, start, end);
            return textOf(start, end, startOffset, endOffset);
        },
        QString());
}

QRect RichTextAccessible::characterRect(int offset) const {
    return guarded(
        [&] {
            RichTextView* v = view();
            const QRect caret = v->cursorRect(toPosition(offset));
            const QRect next = v->cursorRect(toPosition(offset) + 1);
            // The width is the distance to the next caret: 8 for carets at 40 and 48. When the
            // next caret is on another row, or not to the right of this one, the width is 1, so
            // the rectangle is never empty across.
            const int width = next.top() == caret.top() ? std::max(1, next.left() - caret.left()) : 1;
            const QRect local(caret.left(), caret.top(), width, caret.height());
            return QRect(v->viewport()->mapToGlobal(local.topLeft()), local.size());
        },
        QRect());
}

int RichTextAccessible::offsetAtPoint(const QPoint& point) const {
    return guarded(
        [&] {
            RichTextView* v = view();
            // The point comes in screen coordinates, while the view looks positions up in those of
            // its viewport.
            return toOffset(v->positionAt(v->viewport()->mapFromGlobal(point)));
        },
        -1);
}

void RichTextAccessible::scrollToSubstring(int startIndex, int) {
    // Just the start is brought into view; the end index is ignored.
    attempt([&] { view()->ensureVisible(toPosition(startIndex)); });
}

// The text has no attributes: one run covers all of it. (A run that ends where it starts makes a reader
// that walks the runs stop one character before the end of what it reads.)
QString RichTextAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void RichTextAccessible::deleteText(int startOffset, int endOffset) {
    // Deleting is replacing with nothing, and inserting is replacing an empty range, so all three
    // edits take the same path.
    replaceText(startOffset, endOffset, QString());
}

void RichTextAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void RichTextAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // The view makes the change itself; a failure ends here, and the client is not told of it.
    attempt([&] { view()->replaceRange(toPosition(startOffset), toPosition(endOffset), text); });
}

} // namespace platform
