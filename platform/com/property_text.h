#pragma once
// The texts of a property bag's saved form: names and values as UTF-8 on one line, exactly as the
// UTF-16 they stand for. Backslash, newline, carriage return, tab and NUL are written \\ \n \r \t \0,
// and a surrogate without its partner, which UTF-8 cannot hold, as \uXXXX.

#include <string>
#include <string_view>

namespace com::property_text {

void append(std::string& out, std::u16string_view text);

// Decodes `text` into `out`; the reason when it holds an escape that is none of the above. Bytes that
// are not UTF-8 become U+FFFD.
const char* decode(std::string_view text, std::u16string& out);

} // namespace com::property_text
