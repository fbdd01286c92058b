#pragma once
// Taking apart the byte paths the calls are given. Paths arrive exactly as the window formed them
// ("/tmp/x/" when no file is highlighted, "//name" for a file in "/"), so these functions tolerate
// doubled and trailing separators; they never touch the file system.

#include <string>

namespace platform::fs {

bool endsWithSeparator(const std::string& path);

// The path without trailing separators; "/" (or "//") stays "/".
std::string withoutTrailingSeparators(const std::string& path);

// The last component, ignoring trailing separators: "/a/b/" -> "b", "/" -> "".
std::string lastComponent(const std::string& path);

// The folder holding the last component: "/a/b" -> "/a", "//name" -> "/", "name" -> ".".
std::string parentPath(const std::string& path);

// "." and "..": names that do not name a child of their folder, so no call acts on them.
bool isDotName(const std::string& name);

} // namespace platform::fs
