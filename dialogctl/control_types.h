#pragma once
// The value types of the control's properties, as the dispatch interface carries them.

#include <cstdint>
#include <string>

namespace pendlow {

// 16 bits, True = -1 and False = 0, as stored in the properties and in the saved data.
using Boolean = std::int16_t;
constexpr Boolean True = -1;
constexpr Boolean False = 0;

using Integer = std::int16_t;
using Long = std::int32_t;
using String = std::u16string; // UTF-16, may hold any code unit, NULs included

} // namespace pendlow
