#pragma once
// What the open and save dialogs read from their record and write back into it, apart from the dialog
// itself: the filters, the starting folder and name, the form of the answer and whether it fits.
// Paths are bytes here, as the file system has them.

#include "platform/sysdlg/file_dialog_request.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::sysdlg {

struct FileFilter {
    std::string description;           // as shown, spaces included
    std::vector<std::string> patterns; // each a wildcard pattern to match names with
};

// The pairs of a NUL-separated filter list up to its empty string. A description without its pattern
// (the list ends after it) has no patterns and matches everything. Patterns are split at ";"; spaces
// around a pattern are not part of what it matches.
std::vector<FileFilter> parseFilters(const char* list);

// The filter shown first: nFilterIndex counted from 1, anything outside the list the first.
std::size_t initialFilter(DWORD filterIndex, std::size_t count);

// Where the dialog starts: the folder and the name in its name box.
struct StartingPoint {
    std::string folder; // empty: the current folder
    std::string name;
};

// From lpstrInitialDir and the default name in lpstrFile (its text up to the first NUL, trailing spaces
// left out, which pad the buffer of a multiple choice). A default name with a folder starts there.
StartingPoint startingPoint(const OPENFILENAMEA& record);

// The answer in the record's form: one path and its NUL (and the NUL that ends the list where a multiple
// choice was allowed), or, for several paths in one folder, the folder, NUL, each name and NUL, NUL.
// Nothing when several paths are not in one folder, which no list offers.
std::optional<std::string> answerText(const std::vector<std::string>& paths, DWORD flags);

// True when `answer` (bytes) fits a buffer of `capacity` characters.
bool fitsCharacters(const std::string& answer, DWORD capacity);

// Writes a fitting answer into lpstrFile, the chosen file's bare name into lpstrFileTitle where it fits,
// nFileOffset and nFileExtension (in characters) and the filter the user ended on.
void writeAnswer(OPENFILENAMEA& record, const std::string& answer, const FileChoice& choice);

// `path` without "." components, repeated or trailing slashes, and with each ".." taken out together with
// the component before it, by the text alone: links are never followed, so what the user typed is what
// comes back ("/a/link/../b" is "/a/b"). ".." above the root stays at the root; a relative path keeps the
// ".." it starts with.
std::string lexicallyNormal(const std::string& path);

// A typed path with its leading "~" (the home folder `home`) or "~user" (that user's home) in full;
// anything else, and a user the system does not know, as typed.
std::string expandedHome(const std::string& typed, const std::string& home);

// The last component of a path and the folder before it ("/" for the root, "" for none).
std::string baseName(const std::string& path);
std::string folderOf(const std::string& path);

} // namespace platform::sysdlg
