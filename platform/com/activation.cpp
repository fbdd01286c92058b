// Activation: loading the module a class is registered with, once, and asking it for the class factory;
// unloading modules whose DllCanUnloadNow agrees.

#include "platform/com/activation.h"
#include "platform/com/class_factory.h"
#include "platform/com/cpp/guarded.h"
#include "platform/com/error_info.h"
#include "platform/com/module_loader.h"
#include "platform/com/module_trust.h"
#include "platform/com/registry.h"
#include "platform/com/unicode.h"

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* source = "Component activation";

// Both function pointers point into `library` and are good only while it stays loaded.
// `canUnloadNow` is null for a module that does not export DllCanUnloadNow.
struct LoadedModule {
    com::LoadedLibrary library;
    ComDllGetClassObjectFunction getClassObject;
    ComDllCanUnloadNowFunction canUnloadNow;
};

// Modules stay loaded across activations. A module's entry points may activate further classes, hence
// the recursive lock.
std::recursive_mutex modulesLock;
// Reached only with modulesLock held: classObject and freeUnusedLibraries take it before they or
// loadModule touch the table. Adding or erasing an entry can move the others, so a pointer into
// the table must not be kept across either.
std::vector<LoadedModule>& loadedModules() {
    static std::vector<LoadedModule> modules;
    return modules;
}

std::string guidText(REFGUID guid) {
    char text[COM_GUID_STRING_LENGTH + 1];
    ComGuidToString(guid, text);
    return text;
}

std::string className(const ComClassEntry& entry) {
    return "\"" + std::string(entry.progId) + "\" " + guidText(&entry.clsid);
}

// A module's failure keeps the error object the module set; without one, ours says what failed.
HRESULT keepOrDescribe(HRESULT hr, const std::string& what) {
    // GetErrorInfo takes the object off the thread and hands over a reference, so the object is
    // put back for the host and that reference released. This tells the module's own error from an
    // older one only because callers clear the thread's error object before they call out.
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK) {
        SetErrorInfo(0, info);
        info->lpVtbl->Release(info);
        return hr;
    }
    const char* reason = ComHResultText(hr);
    return ComSetError(hr, source, (what + ": " + (reason ? reason : "the module gave no reason.")).c_str());
}

// A module is known by its file, not its name: a registered path that now names another file loads that
// file, once checked.
HRESULT loadModule(const ComClassEntry& entry, const LoadedModule** loaded) {
    com::TrustedModuleFile file;
    HRESULT hr = com::openTrustedModule(entry.modulePath, file);
    if (FAILED(hr))
        return hr;
    // Two registered paths that lead to one file, through a symbolic link for instance, share a
    // single entry. The file is opened and checked before this search, so an already loaded module
    // goes through the check again on each activation.
    for (const LoadedModule& module : loadedModules()) {
        if (module.library.device == file.device() && module.library.inode == file.inode()) {
            *loaded = &module;
            return S_OK;
        }
    }
    // Copied now because `file` is moved from in the next call, while the message further down
    // still needs the path.
    const std::string path = file.realPath();
    com::LoadedLibrary library;
    hr = com::loadTrustedModule(std::move(file),
                                "The module \"" + path + "\" of the class " + className(entry), library);
    if (FAILED(hr))
        return hr;
    auto getClassObject =
        reinterpret_cast<ComDllGetClassObjectFunction>(::dlsym(library.handle, "DllGetClassObject"));
    auto canUnloadNow =
        reinterpret_cast<ComDllCanUnloadNowFunction>(::dlsym(library.handle, "DllCanUnloadNow"));
    // Only DllGetClassObject is required. The library has not entered the table yet, so
    // freeUnusedLibraries could never reach it and it has to be unloaded here.
    if (!getClassObject) {
        com::unloadLibrary(library);
        const std::string message =
            "The module \"" + path + "\" does not export DllGetClassObject, so it serves no class.";
        return ComSetError(CO_E_ERRORINDLL, source, message.c_str());
    }
    loadedModules().push_back({std::move(library), getClassObject, canUnloadNow});
    *loaded = &loadedModules().back();
    return S_OK;
}

HRESULT classObject(const ComClassEntry& entry, REFIID riid, void** ppv) {
    // Held until the module's entry point has returned, so another thread can neither load the
    // same file twice nor unload the module in the middle of the call. The same thread may come
    // back in through a nested activation.
    std::lock_guard guard(modulesLock);
    const LoadedModule* module = nullptr;
    HRESULT hr = loadModule(entry, &module);
    if (FAILED(hr))
        return hr;
    // Copied out: the entry point may load further modules and so move the table.
    const ComDllGetClassObjectFunction getClassObject = module->getClassObject;
    const std::string path = module->library.realPath;
    // Clears what an earlier call left behind; otherwise keepOrDescribe would take a stale error
    // for this module's own.
    SetErrorInfo(0, nullptr);
    hr = getClassObject(&entry.clsid, riid, ppv);
    if (FAILED(hr))
        return keepOrDescribe(hr,
                              "The module \"" + path + "\" did not hand out the class " + className(entry));
    return hr;
}

} // namespace

namespace {

HRESULT clsidFromProgId(const OLECHAR* progId, CLSID* clsid) {
    if (!progId || !clsid)
        return E_POINTER;
    *clsid = GUID_NULL;
    ComClassEntry entry;
    const std::string name = com::utf8FromUtf16(progId);
    if (FAILED(ComFindClassByProgId(name.c_str(), &entry)))
        return CO_E_CLASSSTRING; // the error object from the lookup names the ProgID and the registry
    *clsid = entry.clsid;
    return S_OK;
}

// The class context and the server info are accepted but have no effect on the lookup or the
// loading.
HRESULT getClassObject(REFCLSID clsid, DWORD, void*, REFIID riid, void** ppv) {
    if (!clsid || !riid || !ppv)
        return E_POINTER;
    *ppv = nullptr;
    ComClassEntry entry;
    const HRESULT hr = ComFindClass(clsid, &entry);
    if (FAILED(hr))
        return hr;
    return classObject(entry, riid, ppv);
}

HRESULT createInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (!clsid || !riid || !ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Going through the public entry point gives this call the same lookup, module check and error
    // descriptions as a host asking for the factory itself.
    IClassFactory* factory = nullptr;
    HRESULT hr =
        CoGetClassObject(clsid, context, nullptr, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    SetErrorInfo(0, nullptr);
    hr = factory->lpVtbl->CreateInstance(factory, nullptr, riid, ppv);
    // Released before the result is looked at, so the success and failure paths both give the
    // factory back. An object that was created holds its own reference.
    factory->lpVtbl->Release(factory);
    // The output is nulled again, since a failing factory may have written to it and the caller is
    // promised NULL on failure.
    if (FAILED(hr)) {
        *ppv = nullptr;
        return keepOrDescribe(hr, "Creating an object of the class " + guidText(clsid) + " failed");
    }
    return hr;
}

HRESULT createInstanceFromProgId(const OLECHAR* progId, REFIID riid, void** ppv) {
    if (!progId || !riid || !ppv)
        return E_POINTER;
    *ppv = nullptr;
    CLSID clsid;
    // Only the first character decides: "{" followed by anything is parsed as a CLSID and fails if
    // malformed, without a second try as a ProgID. An empty text starts with its NUL and so takes
    // the ProgID path.
    HRESULT hr = progId[0] == u'{' ? ComGuidFromOleString(progId, &clsid) : CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr))
        return hr;
    return CoCreateInstance(&clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

void freeUnusedLibraries() {
    std::lock_guard guard(modulesLock);
    auto& modules = loadedModules();
    // The index advances only past a module that stays. With three modules, erasing index 0 moves
    // the second one to index 0, and stepping on would skip it. There is one pass: a module that
    // declined is not asked again, even if a later unload released what it was waiting for.
    for (size_t i = 0; i < modules.size();) {
        // A module without DllCanUnloadNow cannot say that it is idle, so it stays loaded.
        if (modules[i].canUnloadNow && modules[i].canUnloadNow() == S_OK) {
            com::unloadLibrary(modules[i].library);
            modules.erase(modules.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

} // namespace

// The entry points, through guarded(): nothing C++ throws reaches a caller in C.
extern "C" {

HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid) {
    return com::guarded([&] { return clsidFromProgId(progId, clsid); });
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** ppv) {
    return com::guarded([&] { return getClassObject(clsid, context, serverInfo, riid, ppv); });
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    return com::guarded([&] { return createInstance(clsid, outer, context, riid, ppv); });
}

HRESULT ComCreateInstanceFromProgID(const OLECHAR* progId, REFIID riid, void** ppv) {
    return com::guarded([&] { return createInstanceFromProgId(progId, riid, ppv); });
}

// There is no result to return, so a caller cannot learn from this call whether anything was
// unloaded.
void CoFreeUnusedLibraries(void) {
    com::guardedVoid([&] { freeUnusedLibraries(); });
}

} // extern "C"
