/*
 * Asks the dynamic loader which file holds an address inside the library, then cuts that path down
 * to a bare name and converts it from UTF-8.
 */
#include "dialogctl/module_identity.h"

#include "platform/com/cpp/values.h"

#include <dlfcn.h>

namespace pendlow {

namespace {
// An address inside this library, for the loader to look up.
void anchor() {}
} // namespace

std::string modulePath() {
    Dl_info info{};
    // A failed lookup gives an empty path, which applicationNameOf turns into an empty name.
    if (::dladdr(reinterpret_cast<void*>(&anchor), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

std::string applicationNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // A dot in first place is kept: ".so" stays ".so", while "a.b.so" becomes "a.b".
    if (dot != std::string::npos && dot != 0)
        name.erase(dot);
    return name;
}

String applicationName() {
    const std::string name = applicationNameOf(modulePath());
    return String(com::Bstr::adopt(ComBstrFromUtf8(name.data(), name.size())).view());
}

} // namespace pendlow
