#pragma once
// The texts of file operation failures. Inside the operations an Error carries only the reason (the
// system's text, and which item failed when it is not the one the caller named); the call that the
// window made puts the operation and its paths in front: Cannot copy "/a/b" to "/c/": No space left on device

#include "platform/core/result.h"

#include <QString>

#include <string>

namespace platform::fs {

enum class Operation { Copy, Move, Delete };

// The system's reason for `code` (strerror's text, independent of the locale).
QString reasonText(int code);

// A failure of the system call that acted on `item` (empty when it is the named path itself), e.g.
// `No space left on device (writing "/c/b/x")`.
Error systemFailure(int code, const char* doing = nullptr, const QString& item = {});

// A refusal of our own, with errno `code` and the system's reason followed by why we refuse.
Error refusal(int code, const QString& why);

// The whole text of a failed call. Cancellation passes through unchanged.
Error inOperation(Error inner, Operation operation, const QString& source, const QString& destination = {});

QString quoted(const QString& path);

// How an entry of a folder is shown: the folder as shown, "/", and the entry's name.
QString shownChild(const QString& shownFolder, const std::string& name);

} // namespace platform::fs
