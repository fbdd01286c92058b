#pragma once
// What the progress dialog says, apart from the dialog: how much of how much is done, the share of the
// whole, the speed and the time left. Sizes are in IEC units (KiB, MiB, GiB), counts grouped as the
// locale groups them. The work is measured in bytes when it moves data, in items when it only removes
// or renames entries (its byte total is then 0).

#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

struct ProgressSnapshot {
    std::uint64_t bytesDone = 0;
    std::uint64_t itemsDone = 0;
    std::uint64_t bytesTotal = 0;
    std::uint64_t itemsTotal = 0;
    bool totalKnown = false; // the count of the work has finished

    bool measuredInBytes() const { return !totalKnown || bytesTotal > 0; }
    std::uint64_t done() const { return measuredInBytes() ? bytesDone : itemsDone; }
    std::uint64_t total() const { return measuredInBytes() ? bytesTotal : itemsTotal; }
};

// A count as the translator takes it to choose a plural form ("1 Datei", "2 Dateien").
int pluralCount(std::uint64_t n);

// The share done, from 0 to 1; none while the total is not known yet.
std::optional<double> doneFraction(const ProgressSnapshot& progress);

// "608.0 MiB of 2.00 GiB, 1,234 of 5,000 items"; before the total is known, what is done and what has
// been counted so far.
QString amountText(const ProgressSnapshot& progress, std::uint64_t bytesCounted, std::uint64_t itemsCounted);

// "12.3 MiB/s, about 2 min 5 s left" (or items a second); empty while no speed can be told.
QString rateText(const ProgressSnapshot& progress, std::optional<double> perSecond);

// "45 s", "2 min 5 s", "1 h 3 min".
QString durationText(double seconds);

// The speed over the last few seconds, from samples of the amount done taken as the dialog updates.
class ThroughputMeter {
public:
    using Clock = std::chrono::steady_clock;

    void sample(Clock::time_point at, std::uint64_t done);
    // Amount a second over the window; none until the samples span half a second.
    std::optional<double> perSecond() const;

private:
    std::deque<std::pair<Clock::time_point, std::uint64_t>> m_samples;
};

} // namespace platform
