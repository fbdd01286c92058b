#pragma once
// The open and save dialogs as asked through the responder seam (platform/core/responder.h). The request
// carries the record exactly as the caller passed it (its text members still point into the caller's
// buffers, valid for the call); the answer is what the user chose. A choice the dialog refuses (a file
// that must exist and does not, a name or selection too long for the buffer, a replacement the user
// declines) is told to the user as the real dialog tells it, and the request is asked again, as the
// dialog would stay open for another choice.

#include "platform/sysdlg/file_dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::sysdlg {

enum class FileDialogKind { Open, Save };

struct FileChoice {
    // Full paths as bytes, in the order chosen; several only where the record allows a multiple choice.
    std::vector<std::string> paths;
    // The filter the user ended on, from 1; 0 leaves the record's nFilterIndex as it was.
    DWORD filterIndex = 0;
};

struct FileDialogRequest {
    using Answer = std::optional<FileChoice>; // no value: the user cancelled
    FileDialogKind kind = FileDialogKind::Open;
    OPENFILENAMEA record{};
    int attempt = 1; // 2 and on after a refused choice
};

} // namespace platform::sysdlg
