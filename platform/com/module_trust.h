#pragma once
// Whether a component module may be loaded: the rule of registry.h, with the reason when not.

#include "platform/com/hresult.h"

#include <string>

namespace com {

// Resolves `path` to its real file and checks it and its folder. S_OK with `realPath` set, or the error
// object set and E_ACCESSDENIED (untrusted), CO_E_DLLNOTFOUND (missing) or E_INVALIDARG (not absolute).
HRESULT checkModule(const std::string& path, std::string& realPath);

} // namespace com
