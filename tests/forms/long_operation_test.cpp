/*
 * Runs operations through runLongOperation while timers on the user-interface thread play the part
 * of the user. The call returns the operation's own result, and events go on being handled until
 * then, so a timer can look for the progress dialog, press its cancel button or try to start a
 * second operation. Cancelling is cooperative: the button makes a request, and the operation has
 * to ask for it and stop itself.
 */
#include "platform/forms/long_operation.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// An operation that works in small steps until it is told to stop (or `steps` run out).
LongOperation stepping(int steps, std::atomic<bool>& sawCancel) {
    // The flag is captured by reference and must outlive the operation; the step count is copied.
    return [steps, &sawCancel](fs::Progress& progress) -> Result<void> {
        for (int i = 0; i < steps; ++i) {
            if (progress.cancelRequested()) {
                sawCancel = true;
                return Error::cancelled();
            }
            // The reported numbers grow with each step: step 3 reports 12288 and 3.
            progress.advanced(static_cast<std::uint64_t>(i) * 4096, static_cast<std::uint64_t>(i));
            std::this_thread::sleep_for(5ms);
        }
        return {};
    };
}

QWidget* progressDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    // Another modal widget may be active, so the object name decides; null means that the progress
    // dialog is not the active one.
    return modal && modal->objectName() == QStringLiteral("progressDialog") ? modal : nullptr;
}

} // namespace

TEST(LongOperation, AQuickOperationJustReturnsItsOutcome) {
    QWidget window;
    bool dialogSeen = false;
    QTimer watch;
    // The |= keeps a sighting, so a dialog that was up for a single tick would still fail the
    // test.
    QObject::connect(&watch, &QTimer::timeout, [&] { dialogSeen |= progressDialog() != nullptr; });
    watch.start(10);

    auto ok = runLongOperation(&window, QStringLiteral("Copying"),
                               [](fs::Progress&) -> Result<void> { return {}; });
    EXPECT_TRUE(ok.ok());
    auto failed = runLongOperation(&window, QStringLiteral("Copying"), [](fs::Progress&) -> Result<void> {
        return Error(ENOSPC, "No space left on device");
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().code(), ENOSPC);
    EXPECT_FALSE(dialogSeen);
    EXPECT_FALSE(longOperationRunning());
}

TEST(LongOperation, ALongOneShowsProgressKeepsWindowsAliveAndCancelsOnRequest) {
    QWidget window;
    auto* other = new QPushButton(QStringLiteral("Other"), &window);
    window.show();
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });

    int ticks = 0; // the user-interface thread keeps running events meanwhile
    bool secondRefused = false;
    bool cancelPressed = false;
    QTimer ui;
    QObject::connect(&ui, &QTimer::timeout, [&] {
        ++ticks;
        // The second tick is due about 40 ms in, ahead of the 100 ms passed to the call below, so
        // the window must refuse input from early on. Testing for equality makes the nested call
        // happen once.
        if (ticks == 2) {
            QTest::mouseClick(other, Qt::LeftButton); // must not reach the window
            auto second = runLongOperation(&window, QStringLiteral("Again"),
                                           [](fs::Progress&) -> Result<void> { return {}; });
            // ok() is checked first because error() has a meaning only on a failed result.
            secondRefused = !second.ok() && second.error().code() == EBUSY;
        }
        // The timer may fire again while the operation is winding down, so the flag keeps the
        // button from being pressed twice.
        if (QWidget* dialog = progressDialog(); dialog && !cancelPressed) {
            cancelPressed = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                              Qt::LeftButton);
        }
    });
    ui.start(20);

    std::atomic<bool> sawCancel{false};
    // 2000 steps of 5 ms would take at least 10 seconds, so the operation is still running when
    // the cancel button is pressed.
    auto outcome =
        runLongOperation(&window, QStringLiteral("Copying a lot"), stepping(2000, sawCancel), 100ms);
    ui.stop();

    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error().isCancelled());
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(cancelPressed);
    EXPECT_TRUE(secondRefused);
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_FALSE(longOperationRunning());
}

TEST(LongOperation, ALongOneLeftAloneRunsToItsEnd) {
    QWidget window;
    std::atomic<bool> sawCancel{false};
    // 60 steps of 5 ms last at least 300 ms, well beyond the 50 ms given here, and nobody presses
    // cancel.
    auto outcome = runLongOperation(&window, QStringLiteral("Copying"), stepping(60, sawCancel), 50ms);
    EXPECT_TRUE(outcome.ok());
    EXPECT_FALSE(sawCancel);
}
