// One program-wide instance per window class: created and loaded on first reference, gone once closed.
#include "platform/forms/form_instance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Counts its loads, so a test can tell a window that was reused from one that was created again.
class CountedForm : public QWidget {
public:
    static inline int loads = 0;
    void load() { ++loads; }
};

using Instance = platform::FormInstance<CountedForm>;

TEST(FormInstance, ClosingUnloadsAtOnceAndTheNextReferenceLoadsAFreshWindow) {
    // The counter is static and outlives each window, so it is reset before the first reference.
    CountedForm::loads = 0;
    QPointer<CountedForm> first = &Instance::show();
    EXPECT_EQ(&Instance::get(), first.data()) << "a second reference reaches the same window";
    EXPECT_EQ(CountedForm::loads, 1);

    first->close(); // deletion waits for the event loop
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(Instance::isLoaded()) << "a closed window no longer counts, even before it is deleted";
    QPointer<CountedForm> second = &Instance::get();
    // Comparing addresses is sound because the first window still exists; a deleted one could have
    // its address reused.
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(CountedForm::loads, 2);

    // No event loop runs in this test, so the postponed deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(Instance::isLoaded()) << "deleting the old window leaves the new one in place";
    EXPECT_EQ(&Instance::get(), second.data());

    Instance::unload();
    // In contrast to close, unload deletes the window before it returns.
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(Instance::isLoaded());
}

} // namespace
