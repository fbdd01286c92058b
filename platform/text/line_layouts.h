#pragma once
// The laid-out lines of the box's view, made only for the lines (and, in a very long line, only for the
// stretches) that are shown, and kept until the text, the font or the composition changes.
//
// A line of up to kLongLine positions is laid out whole. A longer one is laid out in segments of
// kSegment positions, so that showing or typing anywhere in a line of 100 MiB lays out only what is on
// screen: a segment not laid out yet counts kSegment average character widths, one laid out its own
// width. A segment's place follows from those before it, so it may move when one before it is laid out
// for the first time (only ever one scrolled past), never while it is on screen.

#include "platform/text/model/text_model.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class LineLayouts {
public:
    static constexpr std::uint64_t kLongLine = 1024;
    static constexpr std::uint64_t kSegment = 64;

    struct Segment {
        std::uint64_t line = 0;
        std::uint64_t start = 0; // first position in the line
        std::uint64_t end = 0;
        qreal x = 0;     // where it starts, from the line's start (as of the last lookup)
        qreal width = 0; // its natural width
        std::unique_ptr<QTextLayout> layout;
    };

    explicit LineLayouts(const text::TextModel& model);

    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    // Drops every layout (the text changed).
    void clear();
    // The text changed inside one line from `column` on, its length by `delta`: only that line is laid
    // out again from the segment holding the column, and the lines after it start `delta` further on.
    void lineEdited(std::uint64_t line, std::uint64_t column, std::int64_t delta);
    // Text being composed by an input method, shown at `position` (a document position) until cleared.
    void setPreedit(std::uint64_t position, const QString& text, const QList<QTextLayout::FormatRange>& formats);

    // Where the line starts and how long it is (without its break), remembered until clear(): a paint
    // asks for each shown line several times.
    std::uint64_t lineStart(std::uint64_t line) { return extent(line).first; }
    std::uint64_t lineLength(std::uint64_t line) { return extent(line).second; }

    int lineHeight() const { return m_lineHeight; }
    int ascent() const { return m_ascent; }

    // The segments of the line that meet [fromX, toX) (line coordinates).
    std::vector<const Segment*> segmentsBetween(std::uint64_t line, qreal fromX, qreal toX);
    // The segment holding the column (a position in the line; its end counts as in the last segment).
    const Segment& segmentAt(std::uint64_t line, std::uint64_t column);
    qreal xOf(std::uint64_t line, std::uint64_t column);
    std::uint64_t columnAt(std::uint64_t line, qreal x);
    // How wide the line is, as far as is known without laying out all of it.
    qreal widthOf(std::uint64_t line);

private:
    const std::pair<std::uint64_t, std::uint64_t>& extent(std::uint64_t line);
    bool isLong(std::uint64_t length) const { return length > kLongLine; }
    qreal advance() const { return m_averageWidth * static_cast<qreal>(kSegment); }
    std::uint64_t segmentStart(std::uint64_t lineStart, std::uint64_t index, std::uint64_t length) const;
    Segment& segment(std::uint64_t line, std::uint64_t index);
    // Where segment `index` of a long line starts, from the segments laid out so far.
    qreal segmentX(std::uint64_t line, std::uint64_t index) const;
    Segment& placed(std::uint64_t line, std::uint64_t index);
    std::uint64_t indexAt(std::uint64_t line, qreal x, std::uint64_t count) const;

    const text::TextModel& m_model;
    QFont m_font;
    int m_lineHeight = 1;
    int m_ascent = 1;
    qreal m_averageWidth = 1;
    QHash<QPair<quint64, quint64>, std::shared_ptr<Segment>> m_segments;
    QHash<quint64, std::pair<std::uint64_t, std::uint64_t>> m_extents;
    // Per long line, how much wider than its estimate each laid-out segment is.
    QHash<quint64, std::map<quint64, qreal>> m_widthDeltas;
    std::uint64_t m_preeditPosition = 0;
    QString m_preedit;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};

} // namespace platform
