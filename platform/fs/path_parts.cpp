/*
 * Works on '/' alone: trailing separators are cut first, then the last component and the parent
 * are read off the two sides of the last slash that remains.
 */
#include "platform/fs/path_parts.h"

namespace platform::fs {

bool endsWithSeparator(const std::string& path) {
    return !path.empty() && path.back() == '/';
}

std::string withoutTrailingSeparators(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    return path.substr(0, end);
}

std::string lastComponent(const std::string& path) {
    const std::string trimmed = withoutTrailingSeparators(path);
    if (trimmed == "/")
        return {};
    const std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string parentPath(const std::string& path) {
    const std::string trimmed = withoutTrailingSeparators(path);
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // Trimming again removes what a doubled slash leaves: "/a//b" gives "/a//" and then "/a",
    // "//name" gives "//" and then "/".
    const std::string parent = withoutTrailingSeparators(trimmed.substr(0, slash + 1));
    return parent.empty() ? std::string("/") : parent;
}

bool isDotName(const std::string& name) {
    return name == "." || name == "..";
}

} // namespace platform::fs
