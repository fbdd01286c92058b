#pragma once
// The laid-out lines of the box's view, made only for the lines (and, in a very long line, only for the
// stretches) that are shown, and kept until the text, the font or the composition changes.
//
// A line of up to kLongLine positions is laid out whole. A longer one is laid out in segments of
// kSegment positions, each placed at a fixed advance of kSegment average character widths, so that
// showing or typing anywhere in a line of 100 MiB lays out only what is on screen. Text in a segment
// that runs wider than its advance is clipped at the next segment's start.

#include "platform/text/model/text_model.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class LineLayouts {
public:
    static constexpr std::uint64_t kLongLine = 8192;
    static constexpr std::uint64_t kSegment = 2048;

    struct Segment {
        std::uint64_t line = 0;
        std::uint64_t start = 0; // first position in the line
        std::uint64_t end = 0;
        qreal x = 0;     // where it starts, from the line's start
        qreal width = 0; // its advance (long lines) or its natural width
        std::unique_ptr<QTextLayout> layout;
    };

    explicit LineLayouts(const text::TextModel& model);

    void setFont(const QFont& font);
    const QFont& font() const { return m_font; }
    // Drops every layout (the text changed).
    void clear();
    // Text being composed by an input method, shown at `position` (a document position) until cleared.
    void setPreedit(std::uint64_t position, const QString& text, const QList<QTextLayout::FormatRange>& formats);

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
    bool isLong(std::uint64_t length) const { return length > kLongLine; }
    qreal advance() const { return m_averageWidth * static_cast<qreal>(kSegment); }
    std::uint64_t segmentStart(std::uint64_t lineStart, std::uint64_t index, std::uint64_t length) const;
    const Segment& segment(std::uint64_t line, std::uint64_t index);

    const text::TextModel& m_model;
    QFont m_font;
    int m_lineHeight = 1;
    int m_ascent = 1;
    qreal m_averageWidth = 1;
    QHash<QPair<quint64, quint64>, std::shared_ptr<Segment>> m_segments;
    std::uint64_t m_preeditPosition = 0;
    QString m_preedit;
    QList<QTextLayout::FormatRange> m_preeditFormats;
};

} // namespace platform
