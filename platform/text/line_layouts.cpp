/*
 * Lays out lines of a text model with QTextLayout and converts between columns and x coordinates
 * from the cached results. A lookup reads the line's extent, picks a segment by column or by x,
 * and has segment() lay it out if it isn't cached. A short line is one segment; the segments of a
 * long one are placed by average widths, corrected by the widths measured so far. The caches
 * depend on one another, so a change of text, font or composition must be reported before the next
 * lookup.
 */
#include "platform/text/line_layouts.h"

#include "platform/text/model_text.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Shown lines are few; a cache much larger than a screen only keeps what scrolled away.
constexpr qsizetype kMostSegments = 1024;

} // namespace

// The model is held by reference, so it must outlive this object.
LineLayouts::LineLayouts(const text::TextModel& model) : m_model(model) {}

void LineLayouts::setFont(const QFont& font) {
    m_font = font;
    const QFontMetricsF metrics(font);
    m_lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
    // The floor of 1 keeps advance() above zero, because indexAt() divides by it.
    m_averageWidth = std::max<qreal>(1, metrics.averageCharWidth());
    clear();
}

// The three caches go together: a width delta left behind would shift later segments by a width
// measured on the old text or font.
void LineLayouts::clear() {
    m_segments.clear();
    m_extents.clear();
    m_widthDeltas.clear();
}

// The composed text becomes part of a layout when segment() makes it, so the layouts made before
// are dropped. An empty text ends the composition, because segment() then sets no preedit area.
void LineLayouts::setPreedit(std::uint64_t position, const QString& text,
                             const QList<QTextLayout::FormatRange>& formats) {
    m_preeditPosition = position;
    m_preedit = text;
    m_preeditFormats = formats;
    clear();
}

void LineLayouts::lineEdited(std::uint64_t line, std::uint64_t column, std::int64_t delta) {
    // A segment of a long line that ends before the edit holds the same text; a line laid out whole,
    // or one that the edit made long or short, is laid out again.
    const auto known = m_extents.constFind(line);
    // Crossing kLongLine changes how the line is divided: at 1030 positions, a delta of -10 gives
    // 1020, which is laid out whole. A line whose extent isn't remembered counts as not staying
    // long, so its segments are all dropped.
    const bool staysLong = known != m_extents.constEnd() && isLong(known->second) &&
                           isLong(static_cast<std::uint64_t>(static_cast<std::int64_t>(known->second) + delta));
    for (auto it = m_segments.begin(); it != m_segments.end();) {
        // For an edit at column 130 of a long line, the segments 0 to 64 and 64 to 128 stay and
        // those from 128 on go. A segment ending exactly at the column goes too.
        if (it.key().first == line && (!staysLong || (*it)->end >= column))
            it = m_segments.erase(it);
        else
            ++it;
    }
    // A segment that was dropped must count as an average width again in segmentX(), so its
    // correction goes with it.
    if (auto deltas = m_widthDeltas.find(line); deltas != m_widthDeltas.end()) {
        for (auto it = deltas->begin(); it != deltas->end();) {
            if (!m_segments.contains(qMakePair(quint64(line), quint64(it->first))))
                it = deltas->erase(it);
            else
                ++it;
        }
    }
    for (auto it = m_extents.begin(); it != m_extents.end(); ++it) {
        if (it.key() > line)
            it->first = static_cast<std::uint64_t>(static_cast<std::int64_t>(it->first) + delta);
        else if (it.key() == line)
            it->second = static_cast<std::uint64_t>(static_cast<std::int64_t>(it->second) + delta);
    }
}

const std::pair<std::uint64_t, std::uint64_t>& LineLayouts::extent(std::uint64_t line) {
    if (auto found = m_extents.constFind(line); found != m_extents.constEnd())
        return *found;
    // The returned reference points into the hash and may not survive the next insert or clear;
    // lineStart() and lineLength() copy their number out at once.
    if (m_extents.size() >= kMostSegments)
        m_extents.clear();
    return *m_extents.insert(line, {m_model.lineStart(line), m_model.lineLength(line)});
}

std::uint64_t LineLayouts::segmentStart(std::uint64_t lineStart, std::uint64_t index, std::uint64_t length) const {
    // The end of one segment and the start of the next come from this same calculation, so they
    // meet without gap or overlap. The last end is cut to the length: for 1100 positions, index 18
    // gives 1100 instead of 1152.
    const std::uint64_t column = std::min(length, index * kSegment);
    // Never between the halves of a character beyond U+FFFF.
    return m_model.characterStart(lineStart + column) - lineStart;
}

qreal LineLayouts::segmentX(std::uint64_t line, std::uint64_t index) const {
    // With an advance of 512 and segment 1 measured at 530, segment 3 starts at 3 * 512 + 18 =
    // 1554. The map is ordered by index, so the loop can stop at the first segment that isn't
    // before this one.
    qreal x = static_cast<qreal>(index) * advance();
    if (auto deltas = m_widthDeltas.constFind(line); deltas != m_widthDeltas.constEnd()) {
        for (auto [laidOut, delta] : *deltas) {
            if (laidOut >= index)
                break;
            x += delta;
        }
    }
    return x;
}

LineLayouts::Segment& LineLayouts::placed(std::uint64_t line, std::uint64_t index) {
    Segment& s = segment(line, index);
    // A segment that covers its whole line keeps x at 0. For others x is worked out at each
    // lookup, since a segment before it may have been laid out in the meantime.
    if (s.start != 0 || s.end != lineLength(line))
        s.x = segmentX(line, index);
    return s;
}

LineLayouts::Segment& LineLayouts::segment(std::uint64_t line, std::uint64_t index) {
    const auto key = qMakePair(quint64(line), quint64(index));
    if (auto found = m_segments.find(key); found != m_segments.end())
        return **found;
    if (m_segments.size() >= kMostSegments)
        clear();

    auto made = std::make_shared<Segment>();
    const std::uint64_t first = lineStart(line);
    const std::uint64_t length = lineLength(line);
    made->line = line;
    if (isLong(length)) {
        made->start = segmentStart(first, index, length);
        made->end = segmentStart(first, index + 1, length);
    } else {
        made->start = 0;
        made->end = length;
    }
    made->layout = std::make_unique<QTextLayout>(
        textBetween(m_model, first + made->start, first + made->end), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    made->layout->setTextOption(option);
    made->layout->setCacheEnabled(true);
    if (!m_preedit.isEmpty() && m_preeditPosition >= first + made->start &&
        m_preeditPosition <= first + made->end && m_model.lineOf(m_preeditPosition) == line) {
        // The area is given relative to the segment's start, and before beginLayout(), so that the
        // measured width includes the composed text.
        made->layout->setPreeditArea(static_cast<int>(m_preeditPosition - first - made->start), m_preedit);
        made->layout->setFormats(QList<QTextLayout::FormatRange>(m_preeditFormats.begin(), m_preeditFormats.end()));
    }
    made->layout->beginLayout();
    QTextLine textLine = made->layout->createLine();
    if (textLine.isValid())
        textLine.setPosition(QPointF(0, 0));
    made->layout->endLayout();
    made->width = textLine.isValid() ? textLine.naturalTextWidth() : 0;
    // This may be negative, as for a last segment of a few positions; segmentX() then draws the
    // line's end in to its measured place.
    if (isLong(length))
        m_widthDeltas[line][index] = made->width - advance();
    // The hash holds pointers, so a rehash leaves the segment where it is; the reference lasts
    // until the segment is dropped.
    Segment& result = *made;
    m_segments.insert(key, std::move(made));
    return result;
}

std::vector<const LineLayouts::Segment*> LineLayouts::segmentsBetween(std::uint64_t line, qreal fromX, qreal toX) {
    const std::uint64_t length = lineLength(line);
    if (!isLong(length))
        return {&segment(line, 0)};
    std::vector<const Segment*> shown;
    // Rounded up: 1100 positions make 18 segments, the last one holding 12.
    const std::uint64_t count = (length + kSegment - 1) / kSegment;
    std::uint64_t index = indexAt(line, fromX, count);
    for (; index < count; ++index) {
        // Laying out this segment records its width, so the next one is placed right after it and
        // not at an estimate.
        Segment& s = placed(line, index);
        if (s.x >= toX)
            break;
        shown.push_back(&s);
    }
    return shown;
}

const LineLayouts::Segment& LineLayouts::segmentAt(std::uint64_t line, std::uint64_t column) {
    const std::uint64_t length = lineLength(line);
    if (!isLong(length))
        return segment(line, 0);
    std::uint64_t index = std::min(column, length) / kSegment;
    const std::uint64_t count = (length + kSegment - 1) / kSegment;
    // The line's end may divide into one index too many: 1088 / 64 is 17, but the last of the 17
    // segments has index 16.
    index = std::min(index, count - 1);
    const Segment* found = &placed(line, index);
    if (column < found->start && index > 0)
        found = &placed(line, index - 1);
    return *found;
}

std::uint64_t LineLayouts::indexAt(std::uint64_t line, qreal x, std::uint64_t count) const {
    // From the estimate, step to the segment whose place holds x.
    auto index = static_cast<std::uint64_t>(std::clamp<qreal>(x / advance(), 0, qreal(count - 1)));
    // With the advance of 512 and segment 1 at 530, an x of 1540 is first taken for segment 3;
    // that one starts at 1554, so the search steps back to 2.
    while (index > 0 && segmentX(line, index) > x)
        --index;
    while (index + 1 < count && segmentX(line, index + 1) <= x)
        ++index;
    return index;
}

qreal LineLayouts::xOf(std::uint64_t line, std::uint64_t column) {
    const Segment& s = segmentAt(line, column);
    const QTextLine textLine = s.layout->lineAt(0);
    if (!textLine.isValid())
        return s.x;
    int cursor = static_cast<int>(std::min(column, s.end) - std::min(s.start, column));
    // Positions after the text being composed stand after it on screen.
    const int preedit = s.layout->preeditAreaPosition();
    // With three units composed at 5, column 5 stays at cursor 5, before them, and column 6
    // becomes cursor 9.
    if (preedit >= 0 && cursor > preedit)
        cursor += static_cast<int>(s.layout->preeditAreaText().size());
    return s.x + textLine.cursorToX(cursor);
}

std::uint64_t LineLayouts::columnAt(std::uint64_t line, qreal x) {
    const std::uint64_t length = lineLength(line);
    const Segment* s = &segment(line, 0);
    if (isLong(length))
        s = &placed(line, indexAt(line, x, (length + kSegment - 1) / kSegment));
    const QTextLine textLine = s->layout->lineAt(0);
    if (!textLine.isValid())
        return s->start;
    int cursor = textLine.xToCursor(std::max<qreal>(0, x - s->x), QTextLine::CursorBetweenCharacters);
    const int preedit = s->layout->preeditAreaPosition();
    // The reverse of xOf(): with three units composed at 5, cursor 9 gives column 6, and a cursor
    // inside the composed text, such as 7, gives 5.
    if (preedit >= 0 && cursor > preedit)
        cursor = std::max(preedit, cursor - static_cast<int>(s->layout->preeditAreaText().size()));
    return std::min(s->end, s->start + static_cast<std::uint64_t>(std::max(0, cursor)));
}

qreal LineLayouts::widthOf(std::uint64_t line) {
    const std::uint64_t length = lineLength(line);
    // The index one past the last segment gives the line's end, with estimates for the segments
    // not laid out.
    if (isLong(length))
        return segmentX(line, (length + kSegment - 1) / kSegment);
    return segment(line, 0).width;
}

} // namespace platform
