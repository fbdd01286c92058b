#pragma once
// The registry file's text: its entries as records, and back. Nothing here touches a file.

#include "platform/com/registry.h"

#include <optional>
#include <string>
#include <string_view>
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
    std::vector<std::string> otherFields; // fields of a later version, "key=value" as written, kept
};

struct TypeLibRecord {
    GUID libid{};
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    LCID lcid = 0;
    std::string name;
    std::string helpString;
    std::string module;
    std::vector<std::string> otherFields;
};

struct Contents {
    std::vector<ClassRecord> classes;
    std::vector<TypeLibRecord> typeLibs;
    // Comments and entries of kinds a later version writes, as they stand, kept in their order.
    std::vector<std::string> otherLines;
};

// Where and why a registry text cannot be read.
struct ParseError {
    size_t line = 0; // from 1
    std::string reason;
};

std::string serialise(const Contents& contents);
// A line that this version cannot make sense of fails the whole text: an entry skipped would be a class
// reported as not registered, and then dropped by the next rewrite. Kinds of entry and fields it does not
// know are kept, as they stand, for the rewrite.
std::optional<ParseError> parse(std::string_view text, Contents& contents);

} // namespace com::registry
