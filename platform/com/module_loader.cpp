#include "platform/com/module_loader.h"
#include "platform/com/elf_dependencies.h"
#include "platform/com/error_info.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace com {

namespace {

constexpr const char* source = "Component activation";
// A dependency chain deeper than this is a loop or a mistake.
constexpr int maxDepth = 16;

// Descriptors of libraries the loader kept after we let them go; they stay open for the process's life.
std::mutex keptLock;
std::vector<int>& keptDescriptors() {
    static std::vector<int> descriptors;
    return descriptors;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); !what.empty() && at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool isLoaded(const std::string& name) {
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

void releaseDescriptors(std::vector<int>& descriptors) {
    for (int fd : descriptors) {
        if (isLoaded(descriptorPath(fd))) {
            std::lock_guard guard(keptLock);
            keptDescriptors().push_back(fd);
        } else {
            ::close(fd);
        }
    }
    descriptors.clear();
}

// Expands $ORIGIN and ${ORIGIN}; false when the entry has neither.
bool expandOrigin(std::string& entry, const std::string& origin) {
    const std::string before = entry;
    replaceAll(entry, "${ORIGIN}", origin);
    replaceAll(entry, "$ORIGIN", origin);
    return entry != before;
}

HRESULT loadAt(TrustedModuleFile file, const std::string& subject, int depth, LoadedLibrary& library);

// A library needed under a name with a "/" is opened by the loader as that path, from the host's
// current folder when it is relative: no check of ours could vouch for what it then finds.
HRESULT namedByPath(const std::string& name, const std::string& module) {
    const std::string message = "The module \"" + module + "\" needs the library \"" + name +
                                "\" by a path, which the loader follows from wherever the program runs, so "
                                "the module is not loaded. Link it against the library by its name.";
    return ComSetError(E_ACCESSDENIED, source, message.c_str());
}

// Loads, through descriptors, the dependencies of `file` that the loader would look for beside it.
// Their handles go to `held` (released once the module holds them itself).
HRESULT loadDependencies(const TrustedModuleFile& file, int depth, std::vector<void*>& held,
                         std::vector<int>& descriptors) {
    elf::Dependencies dependencies;
    if (!elf::readDependencies(file.fd(), dependencies))
        return S_OK; // the loader says what is wrong with it
    for (const std::string& name : dependencies.needed) {
        if (name.find('/') != std::string::npos)
            return namedByPath(name, file.realPath());
        if (isLoaded(name))
            continue;
        for (std::string folder : dependencies.searchPath) {
            const bool besideIt = expandOrigin(folder, file.folder());
            const std::string candidate = folder + "/" + name;
            if (::access(candidate.c_str(), F_OK) != 0)
                continue;
            if (!besideIt) {
                // The loader finds it here by its name: it must be as safe from others as the module.
                std::string realPath;
                if (const HRESULT hr = checkModule(candidate, realPath); FAILED(hr))
                    return hr;
                break;
            }
            TrustedModuleFile dependency;
            HRESULT hr = openTrustedModule(candidate, dependency);
            if (SUCCEEDED(hr)) {
                LoadedLibrary loaded;
                hr = loadAt(std::move(dependency),
                            "The library \"" + candidate + "\" that \"" + file.realPath() + "\" needs",
                            depth + 1, loaded);
                if (SUCCEEDED(hr)) {
                    held.push_back(loaded.handle);
                    descriptors.insert(descriptors.end(), loaded.descriptors.begin(),
                                       loaded.descriptors.end());
                }
            }
            if (FAILED(hr))
                return hr;
            break;
        }
    }
    return S_OK;
}

HRESULT loadAt(TrustedModuleFile file, const std::string& subject, int depth, LoadedLibrary& library) {
    if (depth > maxDepth)
        return ComSetError(CO_E_DLLNOTFOUND, source,
                           (subject + " cannot be loaded: its libraries need each other in a loop.").c_str());
    if (const std::string reason = elf::segmentsBeyondTheEnd(file.fd()); !reason.empty())
        return ComSetError(CO_E_ERRORINDLL, source,
                           (subject + " cannot be loaded: " + reason + ". Install or build it again.").c_str());
    std::vector<void*> held;
    std::vector<int> descriptors;
    HRESULT hr = loadDependencies(file, depth, held, descriptors);
    void* handle = nullptr;
    const std::string name = descriptorPath(file.fd());
    if (SUCCEEDED(hr)) {
        handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            std::string reason = error ? error : "unknown reason";
            replaceAll(reason, name, file.realPath());
            if (::access("/proc/self/fd", F_OK) != 0)
                reason = "/proc is not mounted, and a module is loaded only through the descriptor it was "
                         "checked on";
            hr = ComSetError(CO_E_DLLNOTFOUND, source,
                             (subject + " cannot be loaded: " + reason + ".").c_str());
        }
    }
    // The module holds what it needs now; on failure nothing holds them.
    for (void* dependency : held)
        ::dlclose(dependency);
    if (FAILED(hr)) {
        descriptors.push_back(file.release());
        releaseDescriptors(descriptors);
        return hr;
    }
    library.handle = handle;
    library.realPath = file.realPath();
    library.device = file.device();
    library.inode = file.inode();
    descriptors.push_back(file.release());
    library.descriptors = std::move(descriptors);
    return S_OK;
}

} // namespace

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

HRESULT loadTrustedModule(TrustedModuleFile file, const std::string& subject, LoadedLibrary& library) {
    return loadAt(std::move(file), subject, 0, library);
}

HRESULT loadTrustedModule(const std::string& path, LoadedLibrary& library) {
    TrustedModuleFile file;
    const HRESULT hr = openTrustedModule(path, file);
    if (FAILED(hr))
        return hr;
    const std::string subject = "The module \"" + file.realPath() + "\"";
    return loadTrustedModule(std::move(file), subject, library);
}

void unloadLibrary(LoadedLibrary& library) {
    if (library.handle)
        ::dlclose(library.handle);
    library.handle = nullptr;
    releaseDescriptors(library.descriptors);
}

} // namespace com
