/*
 * Turns progress snapshots into the texts and the fraction a progress dialog shows, and measures
 * speed from timed samples. The caller feeds ThroughputMeter::sample() and passes perSecond() to
 * rateText(), which derives the time left from it. A value that cannot be told yet travels as an
 * empty optional and ends as no text or no fraction.
 */
#include "platform/forms/progress_text.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(ProgressText) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

constexpr auto window = std::chrono::seconds(3);
constexpr auto shortest = std::chrono::milliseconds(500);

QString size(std::uint64_t bytes) {
    return QLocale().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeIecFormat);
}

QString count(std::uint64_t n) {
    return QLocale().toString(static_cast<qulonglong>(n));
}

QString items(std::uint64_t n) {
    return n == 1 ? Texts::tr("1 item")
                  : Texts::tr("%1 items", nullptr, pluralCount(n)).arg(count(n));
}

} // namespace

int pluralCount(std::uint64_t n) {
    // The plural rules look at the last two digits; a count past int keeps them.
    constexpr std::uint64_t wrap = 1'000'000;
    // For example 5,000,000,021 becomes 1,000,021. Adding the million keeps 2,000,001 from turning
    // into a plain 1, which would read as a single item.
    return static_cast<int>(n < wrap ? n : wrap + n % wrap);
}

std::optional<double> doneFraction(const ProgressSnapshot& progress) {
    if (!progress.totalKnown)
        return std::nullopt;
    // Avoids dividing zero by zero when the finished count found nothing.
    if (progress.total() == 0)
        return 0.0;
    return std::min(1.0, static_cast<double>(progress.done()) / static_cast<double>(progress.total()));
}

QString amountText(const ProgressSnapshot& p, std::uint64_t bytesCounted, std::uint64_t itemsCounted) {
    if (!p.totalKnown) {
        const QString done = p.bytesDone > 0 ? size(p.bytesDone) + QStringLiteral(", ") + items(p.itemsDone)
                                             : items(p.itemsDone);
        return Texts::tr("%1 done; counting the rest: %2 in %3 so far")
            .arg(done, size(bytesCounted), items(itemsCounted));
    }
    // What is done never reads as more than the whole, also when files grow or a move removes after
    // copying.
    const std::uint64_t itemsDone = std::min(p.itemsDone, p.itemsTotal);
    // A count after "of" takes a case of its own in some languages ("из 5 элементов"), so it has a text
    // of its own.
    const QString itemPart =
        p.itemsTotal == 1
            ? Texts::tr("%1 of 1 item").arg(count(itemsDone))
            : Texts::tr("%1 of %2 items", nullptr, pluralCount(p.itemsTotal))
                  .arg(count(itemsDone), count(p.itemsTotal));
    if (p.bytesTotal == 0)
        return itemPart;
    return Texts::tr("%1 of %2, %3", "bytes, items")
        .arg(size(std::min(p.bytesDone, p.bytesTotal)), size(p.bytesTotal), itemPart);
}

QString durationText(double seconds) {
    // Rounds up, so any remainder above zero shows as at least 1 s; 125.2 becomes 126 and reads "2
    // min 6 s". Negative input counts as 0.
    const auto whole = static_cast<long long>(std::ceil(std::max(0.0, seconds)));
    if (whole < 60)
        return Texts::tr("%1 s").arg(whole);
    if (whole < 3600)
        return Texts::tr("%1 min %2 s").arg(whole / 60).arg(whole % 60);
    return Texts::tr("%1 h %2 min").arg(whole / 3600).arg(whole % 3600 / 60);
}

QString rateText(const ProgressSnapshot& p, std::optional<double> perSecond) {
    if (!perSecond)
        return {};
    const QString speed = p.measuredInBytes()
                              ? Texts::tr("%1/s").arg(size(static_cast<std::uint64_t>(*perSecond)))
                              : Texts::tr("%1 items/s").arg(count(static_cast<std::uint64_t>(*perSecond)));
    // Past this point the rate is above zero and done is below total, so the division has a
    // positive divisor and the unsigned subtraction cannot wrap. With 600 left at 50 a second, 12
    // s remain.
    if (!p.totalKnown || *perSecond <= 0 || p.done() >= p.total())
        return speed;
    const double left = static_cast<double>(p.total() - p.done()) / *perSecond;
    return Texts::tr("%1, about %2 left").arg(speed, durationText(left));
}

void ThroughputMeter::sample(Clock::time_point at, std::uint64_t done) {
    m_samples.emplace_back(at, done);
    // Keeps the last two samples even if the older one is outside the window, so a speed can still
    // be told after a long gap between samples.
    while (m_samples.size() > 2 && at - m_samples.front().first > window)
        m_samples.pop_front();
}

std::optional<double> ThroughputMeter::perSecond() const {
    if (m_samples.size() < 2)
        return std::nullopt;
    const auto& [from, first] = m_samples.front();
    const auto& [to, last] = m_samples.back();
    // If the amount fell between the samples, the unsigned subtraction below would wrap to a huge
    // speed.
    if (to - from < shortest || last < first)
        return std::nullopt;
    const double seconds = std::chrono::duration<double>(to - from).count();
    return static_cast<double>(last - first) / seconds;
}

} // namespace platform
