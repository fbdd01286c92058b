// Registration of a module's classes and type library, and looking entries up.

#include "platform/com/registry.h"
#include "platform/com/cpp/guarded.h"
#include "platform/com/error_info.h"
#include "platform/com/module_trust.h"
#include "platform/com/registry_store.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

constexpr const char* source = "Component registry";

std::string guidText(REFGUID guid) {
    char text[COM_GUID_STRING_LENGTH + 1];
    ComGuidToString(guid, text);
    return text;
}

// Strictly less leaves a byte for the NUL: a capacity of 256 takes up to 255 bytes. A null text
// does not fit, so callers pass "" for one that may be absent.
bool fits(const char* text, size_t capacity) {
    return text && std::strlen(text) < capacity;
}

// Runs before registering and unregistering alike, so the code after it may use the class table
// and the ProgIDs without testing for null.
HRESULT checkDescriptor(const ComRegistrationDescriptor* descriptor) {
    if (!descriptor)
        return E_POINTER;
    // A size larger than this struct is accepted, a smaller one would lack fields read below. The
    // class table may be null only when the count is 0.
    if (descriptor->size < sizeof(ComRegistrationDescriptor) || !descriptor->moduleAddress ||
        (descriptor->classCount && !descriptor->classes))
        return ComSetError(E_INVALIDARG, source, "The registration descriptor of the module is malformed.");
    for (uint32_t i = 0; i < descriptor->classCount; ++i) {
        const ComClassRegistration& c = descriptor->classes[i];
        // fits() rejects a null ProgID first, so reading its first byte is sound.
        if (!fits(c.progId, COM_PROGID_CAPACITY) || !c.progId[0])
            return ComSetError(E_INVALIDARG, source,
                               ("The class " + guidText(&c.clsid) + " has no ProgID or one longer than " +
                                std::to_string(COM_PROGID_CAPACITY - 1) + " bytes.")
                                   .c_str());
    }
    if (const ComTypeLibRegistration* t = descriptor->typeLib) {
        // A missing name or help string counts as empty, which is also how registerModule stores
        // it.
        if (!fits(t->name ? t->name : "", COM_TEXT_CAPACITY) ||
            !fits(t->helpString ? t->helpString : "", COM_TEXT_CAPACITY))
            return ComSetError(E_INVALIDARG, source,
                               ("The name or help string of the type library " + guidText(&t->libid) +
                                " is longer than " + std::to_string(COM_TEXT_CAPACITY - 1) + " bytes.")
                                   .c_str());
    }
    return S_OK;
}

// Asks the dynamic loader which loaded file contains the address. A refusal by checkModule is
// passed on, which ends a registration before the registry file is touched.
HRESULT modulePathOf(const void* address, std::string& path) {
    Dl_info info{};
    if (!::dladdr(address, &info) || !info.dli_fname || !info.dli_fname[0])
        return ComSetError(E_INVALIDARG, source,
                           "The file of the module that registers itself cannot be found.");
    // The loader names the main program as it was started, possibly relative to the working folder.
    return com::checkModule(info.dli_fname[0] == '/' ? info.dli_fname : "/proc/self/exe", path);
}

// All four parts must agree, so versions 1.0 and 1.1 of one library stand side by side, and
// registering or removing one leaves the other alone.
bool sameTypeLib(const com::registry::TypeLibRecord& record, const ComTypeLibRegistration& t) {
    return IsEqualGUID(&record.libid, &t.libid) && record.majorVersion == t.majorVersion &&
           record.minorVersion == t.minorVersion && record.lcid == t.lcid;
}

// Ends the text with a NUL in every case. The capacity must be at least 1, since 0 would wrap
// around in the subtraction; callers pass the sizeof of the array.
void copyText(char* out, size_t capacity, const std::string& text) {
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), length);
    out[length] = 0;
}

void fillEntry(const com::registry::ClassRecord& record, ComClassEntry* entry) {
    *entry = ComClassEntry{};
    entry->clsid = record.clsid;
    entry->flags = record.flags;
    entry->miscStatus = record.miscStatus;
    entry->toolboxBitmap = record.toolboxBitmap;
    entry->threading = record.threading;
    copyText(entry->progId, sizeof entry->progId, record.progId);
    copyText(entry->modulePath, sizeof entry->modulePath, record.module);
}

// Shared by both class lookups, which differ in the test they pass and in `what`, the wording for
// the error message. The entry is written only when a class is found.
template <class Matches> HRESULT findClass(Matches matches, const std::string& what, ComClassEntry* entry) {
    if (!entry)
        return E_POINTER;
    // Holding this pointer keeps the records alive and unchanged through the loop, even if another
    // thread loads a newer registry meanwhile.
    std::shared_ptr<const com::registry::Contents> contents;
    const HRESULT hr = com::registry::load(contents);
    if (FAILED(hr))
        return hr;
    // The first match wins. load() puts the user's entries ahead of those from the system files.
    for (const auto& record : contents->classes) {
        if (matches(record)) {
            fillEntry(record, entry);
            return S_OK;
        }
    }
    const std::string message = "The class " + what + " is not registered in \"" + com::registry::filePath() +
                                "\" nor in a system registry. Register the library that serves it.";
    return ComSetError(REGDB_E_CLASSNOTREG, source, message.c_str());
}

} // namespace

namespace {

// Checks the descriptor, finds the module's file, then changes the registry, in that order, so a
// bad descriptor or a refused module leaves the registry as it was.
HRESULT registerModule(const ComRegistrationDescriptor* descriptor) {
    HRESULT hr = checkDescriptor(descriptor);
    if (FAILED(hr))
        return hr;
    std::string module;
    hr = modulePathOf(descriptor->moduleAddress, module);
    if (FAILED(hr))
        return hr;
    // update() runs this on a copy of the user's file, read under its lock, and writes the copy
    // out afterwards. All classes and the type library therefore appear together or not at all.
    return com::registry::update([&](com::registry::Contents& contents) {
        for (uint32_t i = 0; i < descriptor->classCount; ++i) {
            const ComClassRegistration& c = descriptor->classes[i];
            // Both keys must stay unique. If one record has the new CLSID and another the new
            // ProgID, both go and one is added. Within a descriptor, a later class likewise
            // displaces an earlier one that shares a key.
            std::erase_if(contents.classes, [&](const com::registry::ClassRecord& record) {
                return IsEqualGUID(&record.clsid, &c.clsid) || record.progId == c.progId;
            });
            // The values are positional and must follow the order of the record's fields.
            contents.classes.push_back(
                {c.clsid, c.progId, module, c.flags, c.miscStatus, c.toolboxBitmap, c.threading, {}});
        }
        if (const ComTypeLibRegistration* t = descriptor->typeLib) {
            std::erase_if(contents.typeLibs, [&](const auto& record) { return sameTypeLib(record, *t); });
            contents.typeLibs.push_back({t->libid,
                                         t->majorVersion,
                                         t->minorVersion,
                                         t->lcid,
                                         t->name ? t->name : "",
                                         t->helpString ? t->helpString : "",
                                         module,
                                         {}});
        }
    });
}

// Goes by identifiers and never compares the module path, so an entry for the same CLSID goes even
// if another file registered it. System registries are not changed, so a class listed there as
// well can still be found afterwards.
HRESULT unregisterModule(const ComRegistrationDescriptor* descriptor) {
    const HRESULT hr = checkDescriptor(descriptor);
    if (FAILED(hr))
        return hr;
    return com::registry::update([&](com::registry::Contents& contents) {
        for (uint32_t i = 0; i < descriptor->classCount; ++i) {
            std::erase_if(contents.classes, [&](const com::registry::ClassRecord& record) {
                return IsEqualGUID(&record.clsid, &descriptor->classes[i].clsid);
            });
        }
        if (const ComTypeLibRegistration* t = descriptor->typeLib)
            std::erase_if(contents.typeLibs, [&](const auto& record) { return sameTypeLib(record, *t); });
    });
}

// The identifier arrives as a pointer, so it is tested before guidText reads it; findClass tests
// the entry.
HRESULT findClassById(REFCLSID clsid, ComClassEntry* entry) {
    if (!clsid)
        return E_POINTER;
    return findClass([&](const auto& record) { return IsEqualGUID(&record.clsid, clsid); }, guidText(clsid),
                     entry);
}

HRESULT findClassByProgId(const char* progId, ComClassEntry* entry) {
    if (!progId)
        return E_POINTER;
    return findClass([&](const auto& record) { return record.progId == progId; },
                     std::string("\"") + progId + "\"", entry);
}

// Of all records with this libid the highest version wins, whatever its locale.
HRESULT findTypeLib(REFGUID libid, ComTypeLibEntry* entry) {
    if (!libid || !entry)
        return E_POINTER;
    std::shared_ptr<const com::registry::Contents> contents;
    const HRESULT hr = com::registry::load(contents);
    if (FAILED(hr))
        return hr;
    const com::registry::TypeLibRecord* best = nullptr;
    // Pairs compare the major number first, then the minor as a number: 4.10 beats 4.9, and 5.0
    // beats both. The strict comparison keeps the earlier record when versions are equal.
    for (const auto& record : contents->typeLibs) {
        if (IsEqualGUID(&record.libid, libid) &&
            (!best || std::pair(record.majorVersion, record.minorVersion) >
                          std::pair(best->majorVersion, best->minorVersion)))
            best = &record;
    }
    if (!best)
        return ComSetError(TYPE_E_LIBNOTREGISTERED, source,
                           ("The type library " + guidText(libid) + " is not registered.").c_str());
    *entry = ComTypeLibEntry{};
    entry->libid = best->libid;
    entry->majorVersion = best->majorVersion;
    entry->minorVersion = best->minorVersion;
    entry->lcid = best->lcid;
    copyText(entry->name, sizeof entry->name, best->name);
    copyText(entry->helpString, sizeof entry->helpString, best->helpString);
    copyText(entry->modulePath, sizeof entry->modulePath, best->module);
    return S_OK;
}

// filePath() has already set the error object when it returns an empty path, so E_FAIL goes out
// without another.
HRESULT registryPath(char* path, size_t capacity) {
    if (!path)
        return E_POINTER;
    const std::string file = com::registry::filePath();
    if (file.empty())
        return E_FAIL;
    // The NUL counts too: a path of 40 bytes needs a capacity of 41.
    if (file.size() + 1 > capacity)
        return E_INVALIDARG;
    std::memcpy(path, file.c_str(), file.size() + 1);
    return S_OK;
}

} // namespace

// The entry points, through guarded(): nothing C++ throws reaches a caller in C.
extern "C" {

// Nothing of the descriptor is kept once the call returns.
HRESULT ComRegisterModule(const ComRegistrationDescriptor* descriptor) {
    return com::guarded([&] { return registerModule(descriptor); });
}

HRESULT ComUnregisterModule(const ComRegistrationDescriptor* descriptor) {
    return com::guarded([&] { return unregisterModule(descriptor); });
}

HRESULT ComFindClass(REFCLSID clsid, ComClassEntry* entry) {
    return com::guarded([&] { return findClassById(clsid, entry); });
}

HRESULT ComFindClassByProgId(const char* progId, ComClassEntry* entry) {
    return com::guarded([&] { return findClassByProgId(progId, entry); });
}

// The texts are copied into the entry's own arrays, so the caller has nothing to free.
HRESULT ComFindTypeLib(REFGUID libid, ComTypeLibEntry* entry) {
    return com::guarded([&] { return findTypeLib(libid, entry); });
}

// Gives the place of the user's registry without opening it; the file need not exist yet.
HRESULT ComRegistryPath(char* path, size_t capacity) {
    return com::guarded([&] { return registryPath(path, capacity); });
}

} // extern "C"
