#pragma once
// The registry file: reading it, and changing it atomically under its lock.

#include "platform/com/registry.h"

#include <functional>
#include <string>
#include <vector>

namespace com::registry {

struct ClassRecord {
    CLSID clsid{};
    std::string progId;
    std::string module;
    uint32_t flags = 0;
    uint32_t miscStatus = 0;
    uint32_t toolboxBitmap = 0;
    ComThreading threading = ComThreadingApartment;
};

struct TypeLibRecord {
    GUID libid{};
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    LCID lcid = 0;
    std::string name;
    std::string helpString;
    std::string module;
};

struct Contents {
    std::vector<ClassRecord> classes;
    std::vector<TypeLibRecord> typeLibs;
};

// The file's path; empty (with the error object set) when no data folder can be found.
std::string filePath();

std::string serialise(const Contents& contents);
Contents parse(std::string_view text);

// The system files after the user's, in the order of $XDG_DATA_DIRS (by default /usr/local/share and
// /usr/share): <data dir>/vostrel/component-registry. A package installs one so that every user finds
// its classes without registering them.
std::vector<std::string> systemFilePaths();

// Reads the user's registry, then each system file in turn, an earlier entry hiding a later one for the
// same class, ProgID or type library version; a missing file is empty, a system file that fails the
// module trust rule (owner, write permissions) is passed over. REGDB_E_READREGDB with the error object
// set when the user's file cannot be read. Changes (update()) only ever touch the user's file.
HRESULT load(Contents& contents);

// Reads, changes and writes the registry back beside itself and renames it into place, all under the
// lock file, so concurrent registrations do not lose each other's entries. REGDB_E_WRITEREGDB.
HRESULT update(const std::function<void(Contents&)>& change);

} // namespace com::registry
