#pragma once
// Keeping paths whole in a wrapped message. The line breaker may break after a "/" (and a "-"), which
// splits "/home/ann/report.txt" over two lines although it would fit on one. The text as shown gets a
// word joiner (U+2060, invisible) at each break opportunity inside a run that holds a "/", as long as that
// run fits in `maxWidth`; a longer run is left breakable, so it still wraps rather than running off the
// screen. Spaces stay break points, also inside a path.

#include <QString>

class QFontMetrics;

namespace platform {

constexpr QChar wordJoiner = QChar(0x2060);

QString keepPathsWhole(const QString& text, const QFontMetrics& metrics, int maxWidth);

} // namespace platform
