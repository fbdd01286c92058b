/*
 * Splits the message into white space and runs of other characters, and adds joiners only to runs
 * that hold a slash and fit the width. The rest is copied as it is.
 */
#include "platform/dialogs/path_wrapping.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

namespace platform {

namespace {

QString joined(const QString& run) {
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, run);
    QString out;
    out.reserve(run.size() + run.size() / 4);
    qsizetype from = 0;
    // The end of the run is itself a boundary, and past it the finder gives -1. Both end the loop,
    // so a joiner goes only between two characters of the run.
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < run.size(); at = breaks.toNextBoundary()) {
        out += QStringView(run).mid(from, at - from);
        out += wordJoiner;
        from = at;
    }
    out += QStringView(run).mid(from);
    return out;
}

} // namespace

QString keepPathsWhole(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            out += text[i++];
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && !text[i].isSpace())
            ++i;
        const QString run = text.mid(start, i - start);
        const bool isPath = run.contains(QLatin1Char('/'));
        out += isPath && metrics.horizontalAdvance(run) <= maxWidth ? joined(run) : run;
    }
    return out;
}

} // namespace platform
