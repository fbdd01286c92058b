/*
 * Scans the process's status text in /proc for the Umask line and takes its octal value, keeping
 * 0777 when the file cannot be opened or has no such line.
 */
#include "platform/fs/process_umask.h"

#include <cstdio>
#include <cstring>

namespace platform::fs {

mode_t processUmask() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 0777;
    mode_t mask = 0777;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned value;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

} // namespace platform::fs
