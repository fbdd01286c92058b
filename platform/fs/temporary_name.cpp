/*
 * Builds names from a fixed prefix, the process id and one counter shared by both kinds, and
 * recognises that same spelling again, so the writer and the parser must change together.
 */
#include "platform/fs/temporary_name.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace platform::fs {

namespace {

constexpr char kPrefix[] = ".vostrel-";

std::string named(const char* suffix) {
    // Atomic, so that threads calling at once still draw different numbers.
    static std::atomic<unsigned> counter{0};
    // The longest name takes 9 + 8 + 1 + 8 + 8 = 34 characters, so none is cut short.
    char name[64];
    std::snprintf(name, sizeof name, "%s%x-%x%s", kPrefix, static_cast<unsigned>(::getpid()), counter++,
                  suffix);
    return name;
}

// Skips a number as named() writes it (1 to 8 lowercase hex digits, no leading zero); nullptr if none.
const char* skipNumber(const char* at) {
    const char* start = at;
    while ((*at >= '0' && *at <= '9') || (*at >= 'a' && *at <= 'f'))
        ++at;
    const std::size_t digits = static_cast<std::size_t>(at - start);
    // A lone "0" passes, being the counter's first value; "01a" does not.
    if (digits == 0 || digits > 8 || (digits > 1 && *start == '0'))
        return nullptr;
    return at;
}

} // namespace

std::string temporaryName() {
    return named(".part");
}

std::string journalName() {
    return named(".journal");
}

TemporaryKind temporaryKindOf(const char* name) {
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return TemporaryKind::None;
    const char* at = skipNumber(name + sizeof kPrefix - 1);
    if (!at || *at != '-')
        return TemporaryKind::None;
    at = skipNumber(at + 1);
    if (!at)
        return TemporaryKind::None;
    // Compares all that is left, so ".vostrel-1f-0.part2" is None.
    if (std::strcmp(at, ".part") == 0)
        return TemporaryKind::Entry;
    if (std::strcmp(at, ".journal") == 0)
        return TemporaryKind::Journal;
    return TemporaryKind::None;
}

} // namespace platform::fs
