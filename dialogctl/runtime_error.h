#pragma once
// A run-time error of the control: what a host sees of a failed call (through IDispatch::Invoke as the
// fields of EXCEPINFO, through the interface's own slots as this thread's error object). Errors are
// values here; nothing is thrown.

#include "dialogctl/control_types.h"

#include "platform/core/result.h"

#include <cstdint>
#include <type_traits>

namespace pendlow {

struct RuntimeError {
    // The failure code across the binary interface. For an error the library raises with a number it is
    // severity error, the control facility (10) and the number as its low 16 bits.
    std::int32_t scode = 0;
    String source; // the library's application name
    // In English in every locale: a host's script may compare the text as well as the number, and a
    // host that shows it to its user words its own message from the number where it speaks another
    // language.
    String description;
    String helpFile;
    std::uint32_t helpContext = 0;

    // The number a host's script sees (32755 for the cancel error).
    std::int32_t number() const;
};

} // namespace pendlow

// Here a Failure and a Fallible are read with ok() only: `if (failure)` reads as "if it failed", the
// opposite of what a Result's bool means, so it does not compile.
template <> inline constexpr bool platform::resultTestsAsBool<pendlow::RuntimeError> = false;

namespace pendlow {

// A run-time error raised by this library with an error number (1..65535).
RuntimeError raisedError(std::int32_t number, String description, String helpFile = {},
                         std::uint32_t helpContext = 0);

// A call of the runtime that failed with `hr`, described by this thread's error object (which is taken).
RuntimeError failedCall(std::int32_t hr);

// The result of a call that either gives a value or fails with a run-time error (ok(), value(),
// error(); TRY works on it).
template <class T> using Fallible = platform::Result<T, RuntimeError>;

// A call that gives no value: ok() when it succeeded; `return {};` for success.
using Failure = platform::Result<void, RuntimeError>;
static_assert(!std::is_constructible_v<bool, Failure> && !std::is_constructible_v<bool, Fallible<int>>);

} // namespace pendlow
