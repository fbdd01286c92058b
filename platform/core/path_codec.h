#pragma once
// File names are bytes on Linux. The windows carry paths as UTF-16 text; these two functions convert
// between the two without loss: bytes that are not valid UTF-8 travel as lone surrogates U+DC80..U+DCFF
// (one per byte) and turn back into the same bytes. Valid UTF-8 maps to the text it spells.
// (platform/bridge/path_text.h gives the same for the toolkit's strings.)

#include <string>
#include <string_view>

namespace platform {

std::u16string pathTextFromBytes(std::string_view bytes);
std::string pathBytesFromText(std::u16string_view text);

} // namespace platform
