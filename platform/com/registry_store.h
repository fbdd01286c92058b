#pragma once
// The registry file: reading it, and changing it atomically under its lock.

#include "platform/com/registry_text.h"

#include <functional>
#include <memory>
#include <string>

namespace com::registry {

// The file's path; empty (with the error object set) when no data folder can be found.
std::string filePath();

// Reads the registry; a missing file is an empty registry. What was read is kept and handed out again
// while the file's identity and change times stay the same. REGDB_E_READREGDB with the error object
// set, for a damaged file with its line, and for anything but a regular file.
HRESULT load(std::shared_ptr<const Contents>& contents);

// Reads, changes and writes the registry back beside itself and renames it into place, all under the
// lock file, so concurrent registrations do not lose each other's entries. REGDB_E_WRITEREGDB.
HRESULT update(const std::function<void(Contents&)>& change);

} // namespace com::registry
