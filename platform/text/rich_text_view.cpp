/*
 * Draws, scrolls and edits the text of a model whose end may still be unread. A change to the text
 * builds a notice of the range first, then alters the model, and only after that refreshes
 * layouts, scroll bars, repaint and accessibility, in that order. The selection is held as
 * character positions in the model, so code that changes the model also has to set, convert or
 * clamp it. The vertical scroll bar counts lines and is the only record of the first visible one;
 * the horizontal bar counts pixels. Selection changes are announced from one place, which compares
 * with what it last reported.
 */
#include "platform/text/rich_text_view.h"

#include "platform/text/model_text.h"
#include "platform/text/rich_text_accessible.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QAccessible>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {

// In pixels. lineY puts half of it above the first line and xOffset all of it left of the text;
// positionAt undoes the same split, so drawing and hit-testing have to change together.
constexpr int kMargin = 4;

// Offsets of the accessibility events are ints.
int offsetOf(std::uint64_t position) { return static_cast<int>(std::min<std::uint64_t>(position, INT_MAX)); }

} // namespace

RichTextView::RichTextView(text::TextModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_layouts(model) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Drops arrive through the viewport, in its coordinates, as the mouse's do.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The layouts get their font before updateScrollBars below, which measures the view in line
    // heights.
    m_layouts.setFont(font());
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RichTextView::scrolledTo);
    updateScrollBars();
}

// Without a completion callback, pending text simply stays pending and the answer is false. The
// model is asked again after the callback, so true means that the whole text is there and not
// merely that the wait is over.
bool RichTextView::makeComplete() {
    return m_model.complete() || (m_completion.complete && m_completion.complete() && m_model.complete());
}

void RichTextView::scrolledTo(int value) {
    // The scroll bar taken to the end of a text whose end is still pending shows the end at once.
    const QScrollBar* bar = verticalScrollBar();
    // A bar with nothing to scroll has value and maximum both 0; the test for 0 keeps that from
    // counting as a move to the end.
    if (value != bar->maximum() || value == 0 || m_model.complete() || !m_completion.showEnd)
        return;
    // When the pending stretch stops short of the last byte, the end is already in the model and
    // needs no fetching.
    if (m_model.pendingFrom() + m_model.pendingBytes() != m_model.byteSize())
        return;
    m_completion.showEnd();
    // The maximum is read afresh, as showEnd may have changed the range.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Runs a change that settles pending text while selection and top line stay at the same place.
// Character positions past the pending part can shift, bytes do not, so all three are carried over
// as byte offsets: a caret at character 1000 and byte 1200 is put at whatever character byte 1200
// belongs to afterwards, say 900. The change must therefore leave the bytes themselves where they
// are.
void RichTextView::keepPlaceWhile(const std::function<void()>& change) {
    const std::uint64_t anchor = m_model.byteOf(m_selection.anchor);
    const std::uint64_t caret = m_model.byteOf(m_selection.position);
    const std::uint64_t top = m_model.byteOf(m_model.lineStart(firstVisibleLine()));
    const std::uint64_t length = m_model.length();
    change();
    m_selection = {m_model.characterStart(m_model.positionOfByte(anchor)),
                   m_model.characterStart(m_model.positionOfByte(caret))};
    m_layouts.clear();
    // With the bar's signals blocked, neither scrolledTo nor the scroll area hears of the new
    // value. Restoring the place thus cannot ask for the end of the text again, and the viewport
    // needs the explicit update below.
    const QSignalBlocker quiet(verticalScrollBar());
    updateScrollBars();
    verticalScrollBar()->setValue(static_cast<int>(std::min<std::uint64_t>(
        m_model.lineOf(m_model.positionOfByte(top)), INT32_MAX)));
    viewport()->update();
    if (length != m_model.length() && QAccessible::isActive()) {
        // What a reader holds of the text past the front may have moved: it reads it again.
        QAccessibleEvent event(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&event);
    }
    // The same place may now have another number, which counts as a selection change for
    // listeners.
    reportSelection();
}

// Scrolls before it reports, so a handler of selectionChanged already finds the caret in view.
// Setting the selection that already stands still scrolls to it but emits nothing.
void RichTextView::setSelection(std::uint64_t anchor, std::uint64_t position) {
    m_selection = {m_model.characterStart(anchor), m_model.characterStart(position)};
    m_wantedX = -1;
    ensureVisible(m_selection.position);
    viewport()->update();
    reportSelection();
}

QString RichTextView::selectedText() const {
    return textBetween(m_model, selectionStart(), selectionEnd());
}

// Replaces the range from..to and puts the caret where the model says. If the pending text cannot
// be made ready, it returns with the text unchanged.
void RichTextView::edit(std::uint64_t from, std::uint64_t to, const QString& text, text::EditKind kind) {
    if (!m_model.complete()) {
        // Positions past the front move as the text settles; the bytes stay.
        const std::uint64_t fromByte = m_model.byteOf(from);
        const std::uint64_t toByte = m_model.byteOf(to);
        if (!makeComplete())
            return;
        from = m_model.positionOfByte(fromByte);
        to = m_model.positionOfByte(toByte);
    }
    const std::uint64_t lines = m_model.lineCount();
    const std::uint64_t line = m_model.lineOf(from);
    // Asked before the replacement, because both ends are positions in the old text.
    const bool oneLine = m_model.lineOf(to) == line && !text.contains(QLatin1Char('\n')) &&
                         !text.contains(QLatin1Char('\r'));
    const std::uint64_t lengthBefore = m_model.length();
    // Built while the old text is still in the model; textChanged sends it once the view matches
    // the new text.
    const TextChangeNotice notice(*this, from, to);
    const std::uint64_t caret = m_model.replace(from, to, toView(text), kind, m_selection);
    m_selection = {caret, caret};
    // The line count has to come out the same as well before the layouts of the other lines may be
    // kept.
    const bool withinLine = oneLine && m_model.lineCount() == lines;
    textChanged(notice, withinLine, line, from - m_layouts.lineStart(line),
                static_cast<std::int64_t>(m_model.length()) - static_cast<std::int64_t>(lengthBefore));
}

void RichTextView::replaceRange(std::uint64_t from, std::uint64_t to, const QString& text) {
    edit(from, to, text, text::EditKind::Other);
}

void RichTextView::replaceSelection(const QString& text, text::EditKind kind) {
    // Without this check an empty replacement at a bare caret would still go through the model and
    // scroll the view to the caret.
    if (!hasSelection() && text.isEmpty())
        return;
    edit(selectionStart(), selectionEnd(), text, kind);
}

void RichTextView::cut() {
    // The wait comes before the copy, so a cancelled one leaves both the clipboard and the text as
    // they were.
    if (!hasSelection() || !makeComplete())
        return;
    copy();
    replaceSelection(QString());
}

// Waits only when the selection meets pending text, so copying from the part already read is not
// held up. With nothing selected the clipboard keeps its content.
void RichTextView::copy() {
    if (hasSelection() && m_model.meetsPending(selectionStart(), selectionEnd()) && !makeComplete())
        return;
    if (hasSelection())
        QGuiApplication::clipboard()->setMimeData(
            Clipboard::deferredTextData(deferredText(m_model.snapshot(selectionStart(), selectionEnd()))));
}

void RichTextView::paste() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Clipboard content without a text form leaves the selection standing instead of deleting it.
    if (mime && mime->hasText())
        replaceSelection(mime->text());
}

void RichTextView::undo() {
    // The range is needed before the step is undone, since the notice has to describe the text
    // that is about to go. No range means there is nothing to undo, and nothing is repainted or
    // reported.
    const auto range = m_model.undoRange();
    if (!range)
        return;
    const TextChangeNotice notice(*this, range->first, range->second);
    // If the model returns no selection, the present one stays and textChanged clamps it to the
    // new length.
    m_selection = m_model.undo().value_or(m_selection);
    textChanged(notice);
}

void RichTextView::redo() {
    const auto range = m_model.redoRange();
    if (!range)
        return;
    const TextChangeNotice notice(*this, range->first, range->second);
    m_selection = m_model.redo().value_or(m_selection);
    textChanged(notice);
}

void RichTextView::selectAll() {
    // The length is final only when the text is complete, so the wait has to come before it is
    // read.
    if (!makeComplete())
        return;
    m_model.closeUndoStep();
    setSelection(0, m_model.length());
}

// For a model whose whole content was swapped: the caller builds the notice before the swap and
// calls this after it. Old positions, widths and layouts mean nothing in the new text, so they are
// dropped before the bars are measured, and the notice goes out last but for the selection report.
void RichTextView::textReplaced(const TextChangeNotice& notice) {
    m_selection = {};
    m_widestSeen = 0;
    m_layouts.clear();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    notice.send(this);
    reportSelection();
}

// Spans the full viewport width, so that repainting it also clears what a shortened line leaves
// behind on its right.
QRect RichTextView::lineRect(std::uint64_t line) const {
    return QRect(0, lineY(line), viewport()->width(), m_layouts.lineHeight());
}

// Brings the view in line with a model that has just changed, and tells listeners only when that
// is done.
void RichTextView::textChanged(const TextChangeNotice& notice, bool withinLine, std::uint64_t line,
                               std::uint64_t column, std::int64_t delta) {
    const std::uint64_t length = m_model.length();
    m_selection = {std::min(m_selection.anchor, length), std::min(m_selection.position, length)};
    m_wantedX = -1;
    const int scrolledX = horizontalScrollBar()->value();
    const int scrolledY = verticalScrollBar()->value();
    if (withinLine)
        m_layouts.lineEdited(line, column, delta);
    else
        m_layouts.clear();
    // A scroll bar clamps its value to its range, so the range has to cover new lines before
    // ensureVisible scrolls to one.
    updateScrollBars();
    ensureVisible(m_selection.position);
    // Repainting a single row is enough only if ensureVisible moved neither bar; after a scroll
    // all rows stand elsewhere.
    if (withinLine && scrolledX == horizontalScrollBar()->value() && scrolledY == verticalScrollBar()->value())
        viewport()->update(lineRect(line));
    else
        viewport()->update();
    notice.send(this);
    reportSelection();
}

void RichTextView::reportSelection() {
    if (m_selection == m_reported)
        return;
    // Stored before the signal goes out, so a handler that sets the selection again is compared
    // with the current state and does not repeat this report.
    m_reported = m_selection;
    if (QAccessible::isActive())
        tellSelection();
    emit selectionChanged();
}

void RichTextView::tellSelection() {
    // A reader learns of a selection that grows, shrinks or goes away from the selection event (Left on
    // a selection made leftwards leaves the caret where it stands), of the caret from its own.
    const text::Selection shown{selectionStart(), selectionEnd()};
    // Going from 3-8 to a caret at 8 sends a selection event, because there was a selection;
    // moving a bare caret from 8 to 9 sends only the cursor event.
    const bool hadSelection = m_reportedSelection.anchor != m_reportedSelection.position;
    if (shown != m_reportedSelection && (hadSelection || hasSelection())) {
        QAccessibleTextSelectionEvent event(this, offsetOf(shown.anchor), offsetOf(shown.position));
        QAccessible::updateAccessibility(&event);
    }
    m_reportedSelection = shown;
    QAccessibleTextCursorEvent event(this, offsetOf(m_selection.position));
    QAccessible::updateAccessibility(&event);
}

// Counts whole lines: 100 pixels with lines of 18 give 96 / 18 = 5. The minimum of 1 matters to
// ensureVisible, which with 0 would scroll one line past its target.
int RichTextView::visibleLines() const {
    return std::max(1, (viewport()->height() - kMargin) / m_layouts.lineHeight());
}

std::uint64_t RichTextView::firstVisibleLine() const {
    return static_cast<std::uint64_t>(verticalScrollBar()->value());
}

int RichTextView::lineY(std::uint64_t line) const {
    return kMargin / 2 + static_cast<int>(static_cast<std::int64_t>(line) - static_cast<std::int64_t>(firstVisibleLine())) *
                             m_layouts.lineHeight();
}

qreal RichTextView::xOffset() const { return kMargin - horizontalScrollBar()->value(); }

void RichTextView::updateScrollBars() {
    const std::uint64_t lines = m_model.lineCount();
    const int shown = visibleLines();
    // 100 lines with 30 shown give 70, which leaves the last line at the bottom of the view.
    // Comparing before subtracting keeps a short text from wrapping round below zero.
    const auto maximum = static_cast<int>(std::min<std::uint64_t>(
        lines > static_cast<std::uint64_t>(shown) ? lines - static_cast<std::uint64_t>(shown) : 0, INT32_MAX));
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(shown);
    const int width = viewport()->width();
    // The width grows in steps, so that typing at the end of a line does not change (and repaint) the
    // scroll bar on every key.
    const int step = std::max(64, width / 8);
    // Rounds up to the next step above the widest line measured so far. With a viewport of 800 the
    // step is 100, so a line of 850 counts as 900 and the range ends at 900 + 8 - 800 = 108, and
    // stays there until the line reaches 900.
    const int widest = (static_cast<int>(std::ceil(m_widestSeen)) / step + 1) * step;
    horizontalScrollBar()->setRange(0, std::max(0, widest + 2 * kMargin - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(std::max(1, m_layouts.lineHeight()));
}

QRect RichTextView::cursorRect(std::uint64_t position) {
    position = std::min(position, m_model.length());
    const std::uint64_t line = m_model.lineOf(position);
    const std::uint64_t column = position - m_layouts.lineStart(line);
    const qreal x = m_layouts.xOf(line, column) + xOffset();
    return QRect(static_cast<int>(x), lineY(line), 1, m_layouts.lineHeight());
}

std::uint64_t RichTextView::positionAt(QPoint point) {
    // Integer division rounds towards zero, so a point a little above the text would fall in row
    // 0. With a line height of 18, y = -10 gives -12 / 18 = 0, and the extra 1 makes it row -1,
    // the line before the first visible one.
    const std::int64_t row = (point.y() - kMargin / 2) / m_layouts.lineHeight() -
                             (point.y() < kMargin / 2 ? 1 : 0);
    // A point beyond the text lands on its first or last line. The bounds are in order only if the
    // model has at least one line.
    const std::int64_t line = std::clamp<std::int64_t>(static_cast<std::int64_t>(firstVisibleLine()) + row, 0,
                                                       static_cast<std::int64_t>(m_model.lineCount()) - 1);
    const auto l = static_cast<std::uint64_t>(line);
    return m_layouts.lineStart(l) + m_layouts.columnAt(l, point.x() - xOffset());
}

void RichTextView::ensureVisible(std::uint64_t position) {
    const std::uint64_t line = m_model.lineOf(position);
    const std::uint64_t first = firstVisibleLine();
    const auto shown = static_cast<std::uint64_t>(visibleLines());
    if (line < first)
        verticalScrollBar()->setValue(static_cast<int>(line));
    else if (line >= first + shown)
        verticalScrollBar()->setValue(static_cast<int>(line - shown + 1));

    const qreal x = m_layouts.xOf(line, position - m_layouts.lineStart(line));
    // The line's width is taken in first, so that the horizontal range reaches far enough for the
    // scroll below.
    m_widestSeen = std::max(m_widestSeen, m_layouts.widthOf(line));
    updateScrollBars();
    const int scrolled = horizontalScrollBar()->value();
    const int width = viewport()->width() - 2 * kMargin;
    // Leaves a quarter of the width beyond the caret, so typing does not scroll on each key. With
    // a width of 800 and the bar at 0, x = 900 scrolls to 300 and the caret stands at 600. A
    // negative target is clamped to 0 by the bar.
    if (x < scrolled)
        horizontalScrollBar()->setValue(static_cast<int>(x) - width / 4);
    else if (x > scrolled + width)
        horizontalScrollBar()->setValue(static_cast<int>(x) - width + width / 4);
}

void RichTextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    painter.fillRect(event->rect(), colours.base());
    painter.setPen(colours.text().color());
    const std::uint64_t top = firstVisibleLine();
    // One line more than fits whole, for the one cut off at the bottom.
    const std::uint64_t bottom = std::min(m_model.lineCount(), top + static_cast<std::uint64_t>(visibleLines()) + 1);
    // Only the lines the region to paint meets.
    const int lineHeight = m_layouts.lineHeight();
    // The first row is included, the last excluded. With lines of 18, a region from y = 38 to 73
    // gives rows 2 and 3 below the top line.
    const std::uint64_t first = top + static_cast<std::uint64_t>(std::max(0, (event->rect().top() - kMargin / 2) / lineHeight));
    const std::uint64_t last = std::min(bottom, top + static_cast<std::uint64_t>(std::max(0, (event->rect().bottom() - kMargin / 2) / lineHeight + 1)));
    const qreal left = -xOffset();
    const qreal right = left + viewport()->width();
    const std::uint64_t selStart = selectionStart();
    const std::uint64_t selEnd = selectionEnd();
    // While a drop position is set, it is marked in place of the caret.
    const bool showCaret = hasFocus() && m_dropPosition < 0;
    bool widened = false;

    for (std::uint64_t line = first; line < last; ++line) {
        const std::uint64_t lineStart = m_layouts.lineStart(line);
        const qreal width = m_layouts.widthOf(line);
        // A wider line is only noted here; the bars are adjusted after the last drawing, so the
        // whole pass uses the same horizontal offset.
        if (width > m_widestSeen) {
            m_widestSeen = width;
            widened = true;
        }
        const int y = lineY(line);
        for (const LineLayouts::Segment* segment : m_layouts.segmentsBetween(line, left, right)) {
            QList<QTextLayout::FormatRange> selections;
            // Cuts the selection down to this segment, in offsets from the segment's start. For a
            // line starting at 100, a segment 20-40 and a selection 110-130, the range runs from
            // 120 to 130: start 0, length 10.
            const std::uint64_t from = std::max(selStart, lineStart + segment->start);
            const std::uint64_t to = std::min(selEnd, lineStart + segment->end);
            if (from < to) {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(from - lineStart - segment->start);
                range.length = static_cast<int>(to - from);
                range.format.setBackground(colours.highlight());
                range.format.setForeground(colours.highlightedText());
                selections.append(range);
            }
            const QPointF origin(segment->x + xOffset(), y);
            segment->layout->draw(&painter, origin, selections);
            // A selected line break shows as a little selected space after the line's text.
            if (selStart <= lineStart + segment->end && selEnd > lineStart + segment->end &&
                segment->end == m_layouts.lineLength(line) && line + 1 < m_model.lineCount()) {
                const qreal endX = origin.x() + segment->layout->lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(endX, y, m_layouts.lineHeight() / 3.0, m_layouts.lineHeight()),
                                 colours.highlight());
            }
        }
    }
    auto drawCaretAt = [&](std::uint64_t position, int extra) {
        const std::uint64_t line = m_model.lineOf(position);
        // A caret outside the painted lines is skipped, which also avoids laying out its line.
        if (line < first || line >= last)
            return;
        const std::uint64_t column = position - m_layouts.lineStart(line);
        const LineLayouts::Segment& segment = m_layouts.segmentAt(line, column);
        int cursor = static_cast<int>(column - segment.start);
        // Text being composed sits in the layout but not in the model, so a caret at or after it
        // is moved on by extra: offset 5 with extra 2 is drawn at 7.
        const int preedit = segment.layout->preeditAreaPosition();
        if (preedit >= 0 && cursor >= preedit)
            cursor += extra;
        segment.layout->drawCursor(&painter, QPointF(segment.x + xOffset(), lineY(line)), cursor, 1);
    };
    if (showCaret)
        drawCaretAt(m_selection.position, m_preedit.isEmpty() ? 0 : m_preeditCursor);
    if (m_dropPosition >= 0)
        drawCaretAt(static_cast<std::uint64_t>(m_dropPosition), 0);
    if (widened)
        updateScrollBars();
}

void RichTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The distances are not needed, since painting reads its place from the scroll bars.
void RichTextView::scrollContentsBy(int, int) { viewport()->update(); }

void RichTextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layouts.setFont(font());
        // The widths were measured in the old font.
        m_widestSeen = 0;
        updateScrollBars();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
}

void RichTextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void RichTextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool RichTextView::focusNextPrevChild(bool) {
    return false; // Tab is a character here, not a focus move
}

QVariant RichTextView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // cursorRect is not const, as it measures through the layouts, hence the cast.
    auto* self = const_cast<RichTextView*>(this);
    const std::uint64_t line = m_model.lineOf(m_selection.position);
    const std::uint64_t lineStart = self->m_layouts.lineStart(line);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // cursorRect answers in viewport coordinates; the shift turns them into the widget's.
        return QRectF(self->cursorRect(m_selection.position)).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Counted from the start of the caret's line, to match the surrounding text below, and
        // capped to fit an int.
        return static_cast<int>(std::min<std::uint64_t>(m_selection.position - lineStart, 1u << 30));
    case Qt::ImAnchorPosition:
        // An anchor on another line is pinned to the nearer end of the caret's line: for a line at
        // 100 of length 20, anchor 90 gives 0 and anchor 150 gives 20.
        return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(m_selection.anchor) -
                                                             static_cast<std::int64_t>(lineStart),
                                                         0, std::int64_t(self->m_layouts.lineLength(line))));
    case Qt::ImSurroundingText: {
        // The caret's line, or a stretch of it around the caret in a very long line.
        const std::uint64_t length = self->m_layouts.lineLength(line);
        // Past kLongLine the answer is an empty QVariant, so this query copies at most that many
        // characters.
        if (length > LineLayouts::kLongLine)
            return QVariant();
        return textBetween(m_model, lineStart, lineStart + length);
    }
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
        return QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace platform
