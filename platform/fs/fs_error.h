#pragma once
// The texts of file operation failures, in bytes: our own words in UTF-8 and paths as their bytes are.
// Inside the operations an Error carries only the reason (the system's text, and which item failed
// when it is not the one the caller named); the call that the window made puts the operation and its
// paths in front, in one shape for every call:
//     Cannot copy "/a/b" to "/c/": No space left on device (writing "/a/b/x")

#include "platform/core/result.h"
#include "platform/fs/path.h"
#include "platform/fs/system.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace platform::fs {

enum class Operation { Copy, Move, Delete };

// The system's reason for `code` (strerror's text, the same whatever the locale).
std::string reasonText(int code);

// A failure of the system call that acted on `item` (empty when it is the named path itself), e.g.
// `No space left on device (writing "/c/b/x")`.
Error systemFailure(int code, const char* doing = nullptr, std::string_view item = {});
inline Error systemFailure(const SystemError& error, const char* doing = nullptr,
                           std::string_view item = {}) {
    return systemFailure(error.code, doing, item);
}

// A refusal of our own, with errno `code`: the system's reason followed by why we refuse.
Error refusal(int code, std::string_view why);

// The whole text of a failed call. Cancellation passes through unchanged.
Error inOperation(Error inner, Operation operation, const Path& source, const Path& destination = {});

std::string quoted(std::string_view path);

// How an entry of a folder is shown: the folder as shown, "/", and the entry's name.
std::string shownChild(std::string_view shownFolder, std::string_view name);

// Turns a SystemResult into a Result whose error is worded by systemFailure(doing, item).
template <class T>
Result<T> worded(SystemResult<T> result, const char* doing = nullptr, std::string_view item = {}) {
    if (!result.ok())
        return systemFailure(result.error(), doing, item);
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(result).value();
}

// The same with the item named by `shown()`, called only on failure: for the calls made once per entry
// of a tree, whose names need not be put together unless something fails.
template <class T, class Shown, class = std::enable_if_t<std::is_invocable_v<Shown>>>
Result<T> worded(SystemResult<T> result, const char* doing, Shown&& shown) {
    if (!result.ok())
        return systemFailure(result.error(), doing, shown());
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(result).value();
}

} // namespace platform::fs
