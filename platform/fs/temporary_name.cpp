#include "platform/fs/temporary_name.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace platform::fs {

std::string temporaryName() {
    static std::atomic<unsigned> counter{0};
    char name[48];
    std::snprintf(name, sizeof name, ".vostrel-%x-%x.part", static_cast<unsigned>(::getpid()), counter++);
    return name;
}

} // namespace platform::fs
