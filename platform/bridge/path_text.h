#pragma once
// The path codec (platform/core/path_codec.h) for the toolkit's strings: a window's text to a path's
// bytes and back, without loss.

#include "platform/core/path_codec.h"

#include <QString>

#include <string>
#include <string_view>

namespace platform {

inline QString pathFromBytes(std::string_view bytes) {
    const std::u16string text = pathTextFromBytes(bytes);
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

inline QString pathFromBytes(const char* bytes, std::size_t length) {
    return pathFromBytes(std::string_view(bytes, length));
}

inline std::string pathToBytes(const QString& path) {
    return pathBytesFromText(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                                 std::size_t(path.size())));
}

} // namespace platform
