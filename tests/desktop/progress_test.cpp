// Progress a person can follow: the work counted beside the operation, how much of how much, the share,
// the speed and the time left in IEC units, and a dialog whose bar a screen reader hears move.

#include "platform/forms/long_operation.h"
#include "platform/forms/progress_text.h"
#include "platform/forms/work_count.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;
using testing_support::TempDir;

namespace {

// Typed as 64 bits so that products such as 2048 * MiB, which is 2^31, do not overflow a 32-bit
// int.
constexpr std::uint64_t MiB = 1024 * 1024;

// A plain copy of the tally's atomics, so that a case can list its expected result in the same
// form.
struct Counted {
    std::uint64_t bytes;
    std::uint64_t items;
    bool complete;
};

// Runs the count on the calling thread to its end, so the tally is final when it is read. The stop
// flag is set before the walk begins, which tests a stop already asked for rather than one that
// arrives midway.
Counted count(const QString& path, CountBytes countBytes, bool stopped = false) {
    WorkTally tally;
    const std::atomic<bool> stop{stopped};
    countWork(path.toStdString(), countBytes, tally, stop);
    return {tally.bytes.load(), tally.items.load(), tally.complete.load()};
}

} // namespace

TEST(WorkCount, CountsEntriesAndFileBytesWithoutFollowingLinks) {
    TempDir dir;
    dir.createFile(QStringLiteral("tree/a.txt"), QByteArray(1000, 'a'));
    dir.createFile(QStringLiteral("tree/sub/b.txt"), QByteArray(24, 'b'));
    dir.createFile(QStringLiteral("tree/sub/deeper/c.txt"));
    QDir().mkpath(dir.path(QStringLiteral("tree/empty")));
    // Lies beside the tree, not in it: a walk of the tree that followed the link to it would
    // report 6024 bytes instead of 1000 + 24 + 0 = 1024.
    dir.createFile(QStringLiteral("big.bin"), QByteArray(5000, 'x'));
    ASSERT_EQ(::symlink(dir.bytes(QStringLiteral("big.bin")).c_str(),
                        dir.bytes(QStringLiteral("tree/link")).c_str()),
              0);
    // Points at the directory that holds the tree, so a walk that followed it would come back into
    // the tree again.
    ASSERT_EQ(::symlink(dir.bytes().c_str(), dir.bytes(QStringLiteral("tree/sub/loop")).c_str()), 0);

    const struct {
        const char* name;
        QString path;
        CountBytes countBytes;
        bool stopped;
        Counted expected;
    } cases[] = {
        // tree, a.txt, sub, b.txt, deeper, c.txt, empty, link, loop
        {"a tree", dir.path(QStringLiteral("tree")), CountBytes::Yes, false, {1024, 9, true}},
        {"a tree, items only", dir.path(QStringLiteral("tree")), CountBytes::No, false, {0, 9, true}},
        {"one file", dir.path(QStringLiteral("big.bin")), CountBytes::Yes, false, {5000, 1, true}},
        {"a link given itself", dir.path(QStringLiteral("tree/link")), CountBytes::Yes, false, {0, 1, true}},
        {"nothing there", dir.path(QStringLiteral("missing")), CountBytes::Yes, false, {0, 0, true}},
        {"stopped at once", dir.path(QStringLiteral("tree")), CountBytes::Yes, true, {0, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Counted got = count(c.path, c.countBytes, c.stopped);
        EXPECT_EQ(got.bytes, c.expected.bytes);
        EXPECT_EQ(got.items, c.expected.items);
        // Tells a finished count of nothing from a stopped one: "nothing there" and "stopped at
        // once" both give 0 bytes and 0 items.
        EXPECT_EQ(got.complete, c.expected.complete);
    }
}

// A snapshot lists the bytes and items done, the bytes and items in total, and whether that total
// is known. While it is not, the text uses the running counts passed separately and there is no
// fraction. Work without bytes takes its share from the items, 30 / 120 = 0.25, and work that
// outgrew its count is capped, so 5 MiB of 4 MiB reads as 4.0 of 4.0.
TEST(ProgressText, TellsHowMuchOfHowMuchInIecUnits) {
    const struct {
        const char* name;
        ProgressSnapshot progress;
        std::uint64_t bytesCounted, itemsCounted;
        const char* amount;
        std::optional<double> fraction;
    } cases[] = {
        {"counting",
         {608 * MiB, 12, 0, 0, false},
         900 * MiB,
         40,
         "608.0 MiB, 12 items done; counting the rest: 900.0 MiB in 40 items so far",
         std::nullopt},
        {"known total",
         {608 * MiB, 12, 2048 * MiB, 50, true},
         2048 * MiB,
         50,
         "608.0 MiB of 2.0 GiB, 12 of 50 items",
         608.0 / 2048},
        {"items only", {0, 30, 0, 120, true}, 0, 120, "30 of 120 items", 0.25},
        {"more done than counted",
         {5 * MiB, 9, 4 * MiB, 4, true},
         4 * MiB,
         4,
         "4.0 MiB of 4.0 MiB, 4 of 4 items",
         1.0},
        {"empty work", {0, 0, 0, 0, true}, 0, 0, "0 of 0 items", 0.0},
        {"one item", {0, 0, 0, 1, true}, 0, 1, "0 of 1 item", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(amountText(c.progress, c.bytesCounted, c.itemsCounted).toStdString(), c.amount);
        // Exact comparison of doubles works here because the expected fractions, such as 608 /
        // 2048 = 0.296875, are exact in binary.
        EXPECT_EQ(doneFraction(c.progress), c.fraction);
    }
}

TEST(ProgressText, SpeedAndTimeLeft) {
    const ProgressSnapshot copying{512 * MiB, 3, 2048 * MiB, 10, true};
    EXPECT_EQ(rateText(copying, std::nullopt), QString());
    // 2048 - 512 = 1536 MiB are left, and at 12 MiB a second that takes 128 s, or 2 min 8 s.
    EXPECT_EQ(rateText(copying, 12.0 * MiB), QStringLiteral("12.0 MiB/s, about 2 min 8 s left"));
    // Without a known total there is nothing to divide, so the speed stands alone.
    EXPECT_EQ(rateText({512 * MiB, 3, 0, 0, false}, 12.0 * MiB), QStringLiteral("12.0 MiB/s"));
    // With no bytes in the total the speed is read as items: 90 left at 45 a second gives 2 s.
    EXPECT_EQ(rateText({30, 30, 0, 120, true}, 45.0), QStringLiteral("45 items/s, about 2 s left"));
    EXPECT_EQ(durationText(0.2), QStringLiteral("1 s"));
    // 3725 s is 1 h 2 min 5 s; once hours are shown the seconds are dropped.
    EXPECT_EQ(durationText(3725), QStringLiteral("1 h 2 min"));

    ThroughputMeter meter;
    // The sample times are made up from one starting point, so the meter is tested without waiting
    // and without jitter.
    const auto t0 = ThroughputMeter::Clock::now();
    meter.sample(t0, 0);
    meter.sample(t0 + 200ms, 2 * MiB);
    EXPECT_EQ(meter.perSecond(), std::nullopt) << "too short a span to tell";
    meter.sample(t0 + 1s, 10 * MiB);
    EXPECT_DOUBLE_EQ(*meter.perSecond(), 10.0 * MiB);
    // Only the last few seconds count: a stall long ago does not drag the speed down for ever.
    meter.sample(t0 + 10s, 10 * MiB);
    meter.sample(t0 + 11s, 30 * MiB);
    meter.sample(t0 + 12s, 50 * MiB);
    // From 10 MiB at 10 s to 50 MiB at 12 s is 40 MiB in 2 s. Measured from the first sample it
    // would be 50 MiB in 12 s, a little over 4 MiB a second.
    EXPECT_NEAR(*meter.perSecond(), 20.0 * MiB, 1.0);
}

TEST(ProgressDialog, ShowsTheShareOnADeterminateBarAScreenReaderCanRead) {
    QWidget window;
    // Shared between the work, which waits for it, and the timer in the event loop, which sets it.
    std::atomic<bool> release{false};
    QString amount, rate, barName;
    int barMaximum = -1, barValue = -1;
    QVariant readValue, readMaximum;
    QTimer look;
    look.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog) {
            amount = dialog->findChild<QLabel*>(QStringLiteral("amount"))->text();
            rate = dialog->findChild<QLabel*>(QStringLiteral("rate"))->text();
            auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("bar"));
            barMaximum = bar->maximum();
            barValue = bar->value();
            barName = bar->accessibleName();
            // What a screen reader reads, and is told of on each change, is the bar's value interface.
            QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(bar)->valueInterface();
            readValue = value->currentValue();
            readMaximum = value->maximumValue();
        }
        // Set even when no dialog was found, or the work would wait for ever; the untouched values
        // then fail the checks below.
        release = true;
    });
    // The ten steps sleep about 250 ms in total, so the figures have settled long before the look.
    look.start(1500);

    const auto outcome = runLongOperation(
        &window, QStringLiteral("Copying /a to /b"),
        [&](fs::Progress& progress) -> Result<void> {
            // A steady 4 MiB a second until a quarter of the work is done, then waits to be looked at.
            for (int step = 1; step <= 10; ++step) {
                // Passes running totals, not increments: after ten calls the dialog still says 1
                // of 4 items. Multiplying before dividing makes the last step exactly 1 MiB.
                progress.advanced(step * MiB / 10, 1);
                std::this_thread::sleep_for(25ms);
            }
            while (!release.load())
                std::this_thread::sleep_for(5ms);
            return {};
        },
        [](WorkTally& tally, const std::atomic<bool>&) {
            tally.bytes = 4 * MiB;
            tally.items = 4;
            // Set after the two totals, so a reader that sees the count complete also sees its
            // final numbers.
            tally.complete = true;
        },
        0ms);

    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(amount, QStringLiteral("1.0 MiB of 4.0 MiB, 1 of 4 items"));
    EXPECT_EQ(barMaximum, 1000);
    // 1 of 4 MiB is a quarter, and a quarter of the bar's 1000 steps is 250.
    EXPECT_EQ(barValue, 250);
    EXPECT_EQ(barName, QStringLiteral("Progress"));
    // The speed depends on how the threads were scheduled, so the unit and the shape of the text
    // are checked, not the number.
    EXPECT_TRUE(rate.contains(QStringLiteral("iB/s, about ")) && rate.endsWith(QStringLiteral(" s left")))
        << rate.toStdString();
    EXPECT_EQ(readValue.toInt(), 250);
    EXPECT_EQ(readMaximum.toInt(), 1000);
}
