#pragma once
// Loading a checked module through the very descriptor it was checked on.
//
// The loader reads "/proc/self/fd/N", so a file or folder swapped in after the check is never what runs.
// Such a library has no folder of its own for the loader's $ORIGIN, so the dependencies it would find
// beside it are opened, checked and loaded first the same way; the loader then finds them loaded. The
// descriptors stay open while the libraries are loaded: the loader knows them by that name, and a
// number given to another file meanwhile would make it take one for the other.

#include "platform/com/module_trust.h"

#include <string>
#include <vector>

namespace com {

struct LoadedLibrary {
    void* handle = nullptr;
    std::string realPath;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<int> descriptors; // the module's and those of the dependencies loaded for it
};

// The name the loader opens a descriptor by.
std::string descriptorPath(int fd);

// Loads `file` (from openTrustedModule). On failure CO_E_DLLNOTFOUND (or what checking a dependency
// gave) with the error object set; `subject` names the module in the message ("The module \"...\"").
HRESULT loadTrustedModule(TrustedModuleFile file, const std::string& subject, LoadedLibrary& library);

// Opens, checks and loads the module at `path`.
HRESULT loadTrustedModule(const std::string& path, LoadedLibrary& library);

// Lets the library go; its descriptors are closed once the loader has really unloaded it.
void unloadLibrary(LoadedLibrary& library);

} // namespace com
