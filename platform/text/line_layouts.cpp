#include "platform/text/line_layouts.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Shown lines are few; a cache much larger than a screen only keeps what scrolled away.
constexpr qsizetype kMostSegments = 1024;

QString toQString(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

} // namespace

LineLayouts::LineLayouts(const text::TextModel& model) : m_model(model) {}

void LineLayouts::setFont(const QFont& font) {
    m_font = font;
    const QFontMetricsF metrics(font);
    m_lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.height())));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
    m_averageWidth = std::max<qreal>(1, metrics.averageCharWidth());
    clear();
}

void LineLayouts::clear() { m_segments.clear(); }

void LineLayouts::setPreedit(std::uint64_t position, const QString& text,
                             const QList<QTextLayout::FormatRange>& formats) {
    m_preeditPosition = position;
    m_preedit = text;
    m_preeditFormats = formats;
    clear();
}

std::uint64_t LineLayouts::segmentStart(std::uint64_t lineStart, std::uint64_t index, std::uint64_t length) const {
    const std::uint64_t column = std::min(length, index * kSegment);
    // Never between the halves of a character beyond U+FFFF.
    return m_model.characterStart(lineStart + column) - lineStart;
}

const LineLayouts::Segment& LineLayouts::segment(std::uint64_t line, std::uint64_t index) {
    const auto key = qMakePair(quint64(line), quint64(index));
    if (auto found = m_segments.constFind(key); found != m_segments.constEnd())
        return **found;
    if (m_segments.size() >= kMostSegments)
        m_segments.clear();

    auto made = std::make_shared<Segment>();
    const std::uint64_t lineStart = m_model.lineStart(line);
    const std::uint64_t length = m_model.lineLength(line);
    made->line = line;
    if (isLong(length)) {
        made->start = segmentStart(lineStart, index, length);
        made->end = segmentStart(lineStart, index + 1, length);
        made->x = static_cast<qreal>(index) * advance();
        made->width = advance();
    } else {
        made->start = 0;
        made->end = length;
    }
    made->layout = std::make_unique<QTextLayout>(
        toQString(m_model.text(lineStart + made->start, lineStart + made->end)), m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    made->layout->setTextOption(option);
    made->layout->setCacheEnabled(true);
    if (!m_preedit.isEmpty() && m_preeditPosition >= lineStart + made->start &&
        m_preeditPosition <= lineStart + made->end && m_model.lineOf(m_preeditPosition) == line) {
        made->layout->setPreeditArea(static_cast<int>(m_preeditPosition - lineStart - made->start), m_preedit);
        made->layout->setFormats(QList<QTextLayout::FormatRange>(m_preeditFormats.begin(), m_preeditFormats.end()));
    }
    made->layout->beginLayout();
    QTextLine textLine = made->layout->createLine();
    if (textLine.isValid())
        textLine.setPosition(QPointF(0, 0));
    made->layout->endLayout();
    if (!isLong(length))
        made->width = textLine.isValid() ? textLine.naturalTextWidth() : 0;
    const Segment& result = *made;
    m_segments.insert(key, std::move(made));
    return result;
}

std::vector<const LineLayouts::Segment*> LineLayouts::segmentsBetween(std::uint64_t line, qreal fromX, qreal toX) {
    const std::uint64_t length = m_model.lineLength(line);
    if (!isLong(length))
        return {&segment(line, 0)};
    std::vector<const Segment*> shown;
    const std::uint64_t count = (length + kSegment - 1) / kSegment;
    const auto first = static_cast<std::uint64_t>(std::max<qreal>(0, fromX / advance()));
    for (std::uint64_t index = first; index < count && static_cast<qreal>(index) * advance() < toX; ++index)
        shown.push_back(&segment(line, index));
    return shown;
}

const LineLayouts::Segment& LineLayouts::segmentAt(std::uint64_t line, std::uint64_t column) {
    const std::uint64_t length = m_model.lineLength(line);
    if (!isLong(length))
        return segment(line, 0);
    std::uint64_t index = std::min(column, length) / kSegment;
    const std::uint64_t count = (length + kSegment - 1) / kSegment;
    index = std::min(index, count - 1);
    const Segment* found = &segment(line, index);
    if (column < found->start && index > 0)
        found = &segment(line, index - 1);
    return *found;
}

qreal LineLayouts::xOf(std::uint64_t line, std::uint64_t column) {
    const Segment& s = segmentAt(line, column);
    const QTextLine textLine = s.layout->lineAt(0);
    if (!textLine.isValid())
        return s.x;
    int cursor = static_cast<int>(std::min(column, s.end) - std::min(s.start, column));
    // Positions after the text being composed stand after it on screen.
    const int preedit = s.layout->preeditAreaPosition();
    if (preedit >= 0 && cursor > preedit)
        cursor += static_cast<int>(s.layout->preeditAreaText().size());
    return s.x + textLine.cursorToX(cursor);
}

std::uint64_t LineLayouts::columnAt(std::uint64_t line, qreal x) {
    const std::uint64_t length = m_model.lineLength(line);
    const Segment* s = &segment(line, 0);
    if (isLong(length)) {
        const std::uint64_t count = (length + kSegment - 1) / kSegment;
        const auto index = static_cast<std::uint64_t>(std::clamp<qreal>(x / advance(), 0, qreal(count - 1)));
        s = &segment(line, index);
    }
    const QTextLine textLine = s->layout->lineAt(0);
    if (!textLine.isValid())
        return s->start;
    int cursor = textLine.xToCursor(std::max<qreal>(0, x - s->x), QTextLine::CursorBetweenCharacters);
    const int preedit = s->layout->preeditAreaPosition();
    if (preedit >= 0 && cursor > preedit)
        cursor = std::max(preedit, cursor - static_cast<int>(s->layout->preeditAreaText().size()));
    return std::min(s->end, s->start + static_cast<std::uint64_t>(std::max(0, cursor)));
}

qreal LineLayouts::widthOf(std::uint64_t line) {
    const std::uint64_t length = m_model.lineLength(line);
    if (isLong(length))
        return static_cast<qreal>((length + kSegment - 1) / kSegment) * advance();
    return segment(line, 0).width;
}

} // namespace platform
