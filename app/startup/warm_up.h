#pragma once
// Work the first window needs but can do without the window system, begun on a thread of its own as the
// program starts, so that it overlaps the toolkit's own start (loading its plugins, connecting to the
// display) instead of following it: reading the font configuration, and starting the desktop's volume
// monitor for the drive lists. Both are libraries' singletons that a later call on the user-interface
// thread finds ready (or waits for, under their own locks).

#include <thread>

namespace vostrel {

class WarmUp {
public:
    WarmUp();
    // Waits for the thread (long done by then) so that nothing runs while the program ends.
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace vostrel
