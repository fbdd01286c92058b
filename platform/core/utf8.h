#pragma once
// The platform's one UTF-8 coder. Strict: overlong forms, encoded surrogates and code points above
// U+10FFFF are not valid sequences. What to do with bytes that are not is the caller's (the path codec
// keeps them as lone surrogates, the component runtime replaces them).

#include <cstddef>
#include <string>

namespace platform::utf8 {

// Length (1 to 4) of the valid sequence at bytes[i] with its code point in `codePoint`, or 0 when the
// bytes there are not one. Needs i < size.
std::size_t sequenceAt(const unsigned char* bytes, std::size_t i, std::size_t size, char32_t& codePoint);

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF).
void append(std::string& out, char32_t codePoint);

} // namespace platform::utf8
