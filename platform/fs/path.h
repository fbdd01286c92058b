#pragma once
// A path as the file system knows it: the bytes of its name, which need not be UTF-8. The window's
// text becomes one at the door of the file system object (platform/bridge/path_text.h), once; inside,
// everything works on these bytes, and messages quote them as they are.

#include <string>
#include <string_view>
#include <utility>

namespace platform::fs {

class Path {
public:
    Path() = default;
    explicit Path(std::string bytes) : m_bytes(std::move(bytes)) {}
    explicit Path(std::string_view bytes) : m_bytes(bytes) {}
    explicit Path(const char* bytes) : m_bytes(bytes) {}

    const std::string& bytes() const { return m_bytes; }
    const char* c_str() const { return m_bytes.c_str(); }
    bool empty() const { return m_bytes.empty(); }
    bool operator==(const Path&) const = default;

private:
    std::string m_bytes;
};

} // namespace platform::fs
