/*
 * Defines dlopen in the test program, ahead of the C library's, and runs a stored hook before
 * passing the call on.
 */
#include "dlopen_hook.h"

#include <dlfcn.h>
#include <utility>

namespace {

std::function<void(const char*)>& pendingHook() {
    static std::function<void(const char*)> hook;
    return hook;
}

} // namespace

void runBeforeNextDlopen(std::function<void(const char* file)> hook) {
    pendingHook() = std::move(hook);
}

extern "C" void* dlopen(const char* file, int mode) {
    using Dlopen = void* (*)(const char*, int);
    static const auto real = reinterpret_cast<Dlopen>(::dlsym(RTLD_NEXT, "dlopen"));
    if (file && !(mode & RTLD_NOLOAD) && pendingHook()) {
        // Emptied before it runs, so a dlopen made inside the hook does not run it again.
        const auto hook = std::exchange(pendingHook(), {});
        hook(file);
    }
    return real(file, mode);
}
