#include "app/startup/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace vostrel {

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may do next to nothing; it hands the signal's number to the event loop through a
// pipe, and the loop does the rest.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_signal{0};

extern "C" void onEndingSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void endOnTerminationSignals() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default action, which is what a program without this has
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char byte = 0;
        while (::read(g_pipe[0], &byte, 1) == 1) {
            int expected = 0;
            g_signal.compare_exchange_strong(expected, byte);
        }
        // Every event loop ends, a running operation's too: that one stops its operation and waits for
        // it to undo what it made before it returns (long_operation.h), and no dialog opens after it.
        QCoreApplication::exit(128 + g_signal.load());
    });
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : endingSignals) {
        // A signal ignored by whoever started us (nohup, a background job) stays ignored.
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

int finalStatus(int status) {
    if (const int number = g_signal.load()) {
        ::signal(number, SIG_DFL);
        ::raise(number);
    }
    return status;
}

} // namespace vostrel
