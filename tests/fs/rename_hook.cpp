#include "rename_hook.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>

#include <cstring>

namespace {

int g_failing = 0;
int g_code = 0;
int g_seen = 0;

bool temporary(const char* name) {
    const char* last = std::strrchr(name, '/');
    return std::strncmp(last ? last + 1 : name, ".vostrel-", 9) == 0;
}

// Whether this call is the one to fail.
bool failsNow(const char* from, const char* to) {
    return g_failing > 0 && temporary(from) && !temporary(to) && ++g_seen == g_failing;
}

} // namespace

void failNthPutInPlace(int nth, int code) {
    g_failing = nth;
    g_code = code;
    g_seen = 0;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);
    static const auto real = reinterpret_cast<Renameat2>(::dlsym(RTLD_NEXT, "renameat2"));
    if (failsNow(from, to)) {
        errno = g_code;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    using Renameat = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
    if (failsNow(from, to)) {
        errno = g_code;
        return -1;
    }
    return real(fromFolder, from, toFolder, to);
}
