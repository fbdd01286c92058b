/*
 * Defining unlinkat, renameat and renameat2 here puts them ahead of the C library's, whose own
 * versions are looked up with RTLD_NEXT and do the real work. Both renames share one count, so the
 * nth call is counted across the two. A test arms the hook before the operation it watches.
 */
#include "rename_hook.h"

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>

#include <atomic>
#include <cstring>

namespace {

// Not atomic, so set these before the threads that rename start.
int g_failing = 0;
int g_code = 0;
std::atomic<int> g_seen{0}; // the calls may come from several threads
bool g_kill = false;
bool g_killAtRemoval = false;

// Looks at the last path component alone: "dst/.vostrel-x" matches, ".vostrel-x/a" does not.
bool temporary(const char* name) {
    const char* last = std::strrchr(name, '/');
    return std::strncmp(last ? last + 1 : name, ".vostrel-", 9) == 0;
}

// Whether this call is the one to fail.
bool failsNow(const char* from, const char* to) {
    // Counting comes last, so other renames leave g_seen alone. With g_failing 2, only the second
    // match fails; the third gives 3 and goes through.
    return g_failing > 0 && temporary(from) && !temporary(to) && ++g_seen == g_failing;
}

} // namespace

void failNthPutInPlace(int nth, int code) {
    g_failing = nth;
    g_code = code;
    g_seen = 0;
    g_kill = false;
}

void killAtNthPutInPlace(int nth) {
    failNthPutInPlace(nth, 0);
    // Set after the call above, which clears it.
    g_kill = nth > 0;
}

void killAtFirstTemporaryRemoval(bool on) {
    g_killAtRemoval = on;
}

extern "C" int unlinkat(int folder, const char* name, int flags) {
    using Unlinkat = int (*)(int, const char*, int);
    static const auto real = reinterpret_cast<Unlinkat>(::dlsym(RTLD_NEXT, "unlinkat"));
    const std::size_t length = std::strlen(name);
    if (g_killAtRemoval && temporary(name) && length > 5 && std::strcmp(name + length - 5, ".part") == 0)
        ::raise(SIGKILL);
    return real(folder, name, flags);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Renameat2>(::dlsym(RTLD_NEXT, "renameat2"));
    if (failsNow(from, to)) {
        if (g_kill)
            ::raise(SIGKILL);
        // The real rename is skipped, so both names stay untouched.
        errno = g_code;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    using Renameat = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
    if (failsNow(from, to)) {
        if (g_kill)
            ::raise(SIGKILL);
        errno = g_code;
        return -1;
    }
    return real(fromFolder, from, toFolder, to);
}
