// regctl: registers or unregisters a control library for this user.
//
//     regctl <library.so>       loads the library and calls its DllRegisterServer
//     regctl -u <library.so>    loads the library and calls its DllUnregisterServer
//     regctl --help             prints how it is used
//
// The registry is the user's (under $XDG_DATA_HOME). A library that the trust rule of the registry
// refuses is not even loaded, since loading it already runs its code. Exit status 0 on success (and for
// --help), 1 when the library cannot be loaded or its entry point fails, 2 for a wrong command line.

#include "platform/com/class_factory.h"
#include "platform/com/error_info.h"
#include "platform/com/module_loader.h"

#include <dlfcn.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Action { Register, Unregister };

// The tool is installed under a longer name than it has in the build; it names itself as it was started.
const char* g_name = "regctl";

void printFailure(const std::string& path, const char* what, HRESULT hr) {
    char* reason = ComDescribeError(hr);
    std::fprintf(stderr, "%s: %s %s failed (0x%08X): %s\n", g_name, what, path.c_str(),
                 static_cast<unsigned>(hr), reason ? reason : "out of memory");
    CoTaskMemFree(reason);
}

int run(Action action, const char* argument) {
    char resolved[PATH_MAX];
    if (!::realpath(argument, resolved)) {
        std::fprintf(stderr, "%s: cannot find %s: %s\n", g_name, argument, std::strerror(errno));
        return 1;
    }
    const std::string path = resolved;
    // Checked and loaded through one descriptor, so the library that runs is the one that was checked.
    com::LoadedLibrary module;
    if (HRESULT hr = com::loadTrustedModule(path, module); FAILED(hr)) {
        printFailure(path, hr == E_ACCESSDENIED ? "checking" : "loading", hr);
        return 1;
    }
    const char* entry = action == Action::Register ? "DllRegisterServer" : "DllUnregisterServer";
    auto function = reinterpret_cast<ComDllRegisterServerFunction>(::dlsym(module.handle, entry));
    int status = 0;
    if (!function) {
        std::fprintf(stderr, "%s: %s has no %s entry point: it is not a self-registering control library\n",
                     g_name, path.c_str(), entry);
        status = 1;
    } else if (HRESULT hr = function(); FAILED(hr)) {
        printFailure(path, entry, hr);
        status = 1;
    } else {
        std::printf("%s %s\n", action == Action::Register ? "Registered" : "Unregistered", path.c_str());
    }
    com::unloadLibrary(module);
    return status;
}

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: %s [-u] <library.so>\n       %s --help\n", g_name, g_name);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 0 && argv[0][0])
        g_name = std::strrchr(argv[0], '/') ? std::strrchr(argv[0], '/') + 1 : argv[0];
    if (argc == 2 && argv[1][0] != '-')
        return run(Action::Register, argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "-u") == 0)
        return run(Action::Unregister, argv[2]);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        std::printf("\nRegisters the control library's classes for this user, in $XDG_DATA_HOME/vostrel/"
                    "component-registry\n(by default ~/.local/share/vostrel/component-registry); with -u,"
                    " removes them again.\nThe library and its folder must be owned by you or by root and "
                    "writable by nobody else.\n");
        return 0;
    }
    printUsage(stderr);
    return 2;
}
