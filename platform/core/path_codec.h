#pragma once
// File names are bytes on Linux. The windows carry paths as UTF-16 text; these two functions convert
// between the two without loss: bytes that are not valid UTF-8 travel as lone surrogates U+DC80..U+DCFF
// (one per byte) and turn back into the same bytes. Valid UTF-8 maps to the text it spells.

#include <QString>

#include <string>

namespace platform {

QString pathFromBytes(const std::string& bytes);
QString pathFromBytes(const char* bytes, std::size_t length);
std::string pathToBytes(const QString& path);

} // namespace platform
