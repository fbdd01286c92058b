#pragma once
// UTF-8 <-> UTF-16 for the runtime's texts (registry fields, messages, saved data). Malformed input and
// unpaired surrogates become U+FFFD.

#include <string>
#include <string_view>

namespace com {

std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

} // namespace com
