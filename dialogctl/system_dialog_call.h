#pragma once
// What every Show method does around its one system dialog call, apart from the record it fills:
//
//  - The owner window is read from the control's host just before the record is filled, so a host that
//    moved the control to another window since the last dialog gets the dialog on the right one.
//  - A method fills its record with wide (UTF-16) text members, each either a string or none. Before the
//    call each member is copied into a NUL-terminated single-byte (UTF-8) buffer, or null for none; the
//    record handed to the function points at those copies. After the call, whatever its result, every
//    copy comes back into its member at the member's full buffer length (a file buffer returns with all
//    of its characters, NULs and leftover padding included), and the copies are released with the
//    SingleByteText objects that hold them.
//  - Buffer lengths in the records stay counted in characters (UTF-16 code units), as the wide members
//    count them. No code unit takes more than three bytes in UTF-8 (names that are not valid UTF-8 travel
//    as one lone surrogate per byte, see platform/core/path_codec.h), so a copy has room for three bytes
//    per character and its terminator: anything the wide buffer can hold fits the copy, and the system
//    function checks its answer against the character count before it writes.

#include "dialogctl/control_types.h"
#include "dialogctl/user_control.h"

#include "platform/sysdlg/types.h"

#include <optional>
#include <string>

namespace pendlow {

// A text member of a record as a method fills it: none (null in the record) or its text, whose length is
// the member's buffer length.
using WideText = std::optional<String>;

// The owner window of the control's dialogs: the window handle of the host's window, 0 when the control
// is not placed or its host has no window (the dialog then has no owner).
HWND dialogOwner(ControlHost* host);

// The single-byte copy of one text member, alive for the call.
class SingleByteText {
public:
    explicit SingleByteText(const WideText& wide);
    SingleByteText(const SingleByteText&) = delete;
    SingleByteText& operator=(const SingleByteText&) = delete;

    // What the record points at: the NUL-terminated copy, or null when the member holds no string.
    LPSTR data();
    // Bytes the copy has room for, its terminator included (0 for none).
    std::size_t capacity() const;

    // The copy turned back into the member: exactly as many characters as the wide text had (cut or
    // filled with NULs to that length), or none when it held none.
    WideText copyBack() const;

private:
    std::optional<std::string> m_bytes;
    std::size_t m_length = 0;
};

} // namespace pendlow
