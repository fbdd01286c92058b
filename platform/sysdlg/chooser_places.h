#pragma once
// The places the file chooser offers beside its list (toolkit side, not part of the C interface): the
// home folder, the user's XDG folders, the mounted volumes, and the folders the user bookmarked in the
// GTK file chooser, which desktop users share between their programs.

#include <QString>

#include <string>
#include <vector>

namespace platform::sysdlg {

struct Place {
    QString label;
    QString path; // lossless: bytes that are not UTF-8 as lone surrogates
    bool operator==(const Place&) const = default;
};

// The bookmarks in the text of a GTK bookmarks file: one "URI [label]" a line. Only local folders
// (file:// URIs) count; their percent escapes are bytes of the path. Without a label a bookmark is named
// by its folder's last component.
std::vector<Place> gtkBookmarks(const std::string& text);

// Every place, in order: Home, the XDG user folders that exist (other than home), the mounted volumes,
// the bookmarks; each folder once.
std::vector<Place> chooserPlaces();

} // namespace platform::sysdlg
