#pragma once
// The registry file: reading it, and changing it atomically under its lock.

#include "platform/com/registry_text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace com::registry {

// The file's path; empty (with the error object set) when no data folder can be found.
std::string filePath();

// The system files after the user's, in the order of $XDG_DATA_DIRS (by default /usr/local/share and
// /usr/share): <data dir>/vostrel/component-registry. A package installs one so that every user finds
// its classes without registering them.
std::vector<std::string> systemFilePaths();

// Reads the user's registry, then each system file in turn, an earlier entry hiding a later one for the
// same class, ProgID or type library version; a missing file is empty, a system file that fails the
// module trust rule (owner, write permissions) or cannot be read is passed over. What was read is kept
// and handed out again while no file's identity and change times change. REGDB_E_READREGDB with the
// error object set when the user's file cannot be read: damaged (with its line) or not a regular file.
// Changes (update()) only ever touch the user's file.
HRESULT load(std::shared_ptr<const Contents>& contents);

// Reads, changes and writes the registry back beside itself and renames it into place, all under the
// lock file, so concurrent registrations do not lose each other's entries. REGDB_E_WRITEREGDB.
HRESULT update(const std::function<void(Contents&)>& change);

} // namespace com::registry
