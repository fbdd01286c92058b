// The registry file's reader: any bytes are read or refused with a line, never a crash; what is read
// is written back as a text that reads to the same entries, and rewriting that changes nothing.

#include "platform/com/registry_text.h"

#include <cstdlib>
#include <cstring>

namespace {

bool same(const com::registry::Contents& a, const com::registry::Contents& b) {
    return com::registry::serialise(a) == com::registry::serialise(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    com::registry::Contents contents;
    const auto error = com::registry::parse(text, contents);
    if (error) {
        if (error->line == 0 || error->reason.empty())
            std::abort();
        return 0;
    }
    const std::string written = com::registry::serialise(contents);
    com::registry::Contents again;
    if (com::registry::parse(written, again) || !same(contents, again) ||
        com::registry::serialise(again) != written)
        std::abort();
    for (const auto& entry : contents.classes) {
        if (entry.module.empty() || entry.module.size() >= 4096 ||
            entry.module.find('\0') != std::string::npos)
            std::abort();
    }
    return 0;
}
