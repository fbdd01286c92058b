#pragma once
// The platform's Error (platform/core/result.h) on the toolkit's side: its text as window text (a path's
// bytes that are not UTF-8 kept as the path codec keeps them), and an Error made from window text.

#include "platform/bridge/path_text.h"
#include "platform/core/result.h"

#include <QString>

namespace platform {

inline QString errorText(const Error& error) {
    return pathFromBytes(error.text());
}

inline Error errorFromText(int code, const QString& text) {
    return Error(code, pathToBytes(text));
}

} // namespace platform
