#pragma once
// ShowOpen and ShowSave: the OPENFILENAME record built from the control's properties, the one system
// call, and the two collections of the answer. Everything but the call is text handling.

#include "dialogctl/cancel_contract.h"
#include "dialogctl/system_dialog_call.h"
#include "dialogctl/user_control.h"

#include "platform/sysdlg/file_dialogs.h"

#include <optional>

namespace pendlow {

enum class FileDialogKind { Open, Save };

// The record as the methods fill it, text members wide; the single-byte copy is made for the call.
struct FileDialogRecord {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = 0;
    HINSTANCE hInstance = nullptr;
    WideText lpstrFilter;
    WideText lpstrCustomFilter;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;
    WideText lpstrFile;
    DWORD nMaxFile = 0;
    WideText lpstrFileTitle;
    DWORD nMaxFileTitle = 0;
    WideText lpstrInitialDir;
    WideText lpstrTitle;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    WideText lpstrDefExt;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    WideText lpTemplateName;
};

constexpr DWORD openFlagsMultiple =
    OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
constexpr DWORD openFlagsSingle = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD saveFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// Replaces every "|" of `text` by a NUL, in place, and returns the text; nothing is trimmed or checked.
String& ConvertFilter(String& text);

// The record for `kind` from `fields`, owned by `owner`. Error 5 when DefaultFilename does not fit the
// file buffer (more than 9999 characters in the multiple form, more than 260 in the single form).
Fallible<FileDialogRecord> fileDialogRecord(const UserControlFields& fields, FileDialogKind kind, HWND owner);

// Calls `function` with the single-byte copy of `record` and copies every member back into it.
BOOL callFileDialog(BOOL (*function)(LPOPENFILENAMEA), FileDialogRecord& record);

// The two collections of a confirmed dialog, full paths and bare names, item k of one naming item k of
// the other.
struct FileCollections {
    com::Ptr<IDispatch> names;
    com::Ptr<IDispatch> titles;
};

// Reads the returned file buffer: one full path, or the folder and the names of a multiple choice.
// Nothing when the buffer holds no two consecutive NULs, which no dialog that confirmed writes: the
// caller treats it as a failed dialog. A failure of the runtime is a run-time error.
Fallible<std::optional<FileCollections>> ParseFileResult(const String& buffer);

// ShowOpen or ShowSave on a control's fields, its host giving the owner window.
Fallible<ShowResult> showFileDialog(UserControlFields& fields, ControlHost* host, FileDialogKind kind);

} // namespace pendlow
