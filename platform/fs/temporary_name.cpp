#include "platform/fs/temporary_name.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::fs {

namespace {
constexpr char kFormat[] = ".vostrel-%x-%x.part";
} // namespace

std::string temporaryName() {
    static std::atomic<unsigned> counter{0};
    char name[48];
    std::snprintf(name, sizeof name, kFormat, static_cast<unsigned>(::getpid()), counter++);
    return name;
}

bool isLeftoverOfEndedRun(const char* name) {
    if (std::strncmp(name, ".vostrel-", 9) != 0)
        return false;
    unsigned pid = 0, counter = 0;
    int length = 0;
    if (std::sscanf(name, ".vostrel-%x-%x.part%n", &pid, &counter, &length) != 2 ||
        name[length] != '\0' || length == 0)
        return false;
    // A process of that id that runs (or that we may not signal) may still be writing it.
    if (pid == 0 || static_cast<pid_t>(pid) == ::getpid())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace platform::fs
