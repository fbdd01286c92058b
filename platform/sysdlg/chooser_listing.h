#pragma once
// Reading a folder for the file chooser's list: its names decoded, keyed and filtered on workers while
// the folder is still being walked, folders first, each kind by name. The first screen's rows come
// sorted; a large folder's others are sorted by a worker while the list is painted.

#include "platform/core/result.h"
#include "platform/forms/folder_reader.h"
#include "platform/sysdlg/chooser_model.h"
#include "platform/sysdlg/file_choice.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::sysdlg {

// A folder's entries as the list shows them: folders, then the files the filter matches.
struct Listing {
    QString folder;
    std::vector<ChooserModel::Row> rows;
    ChooserModel::LaterOrder later; // the rows after the first screen's, sorted meanwhile
};

// Reads `folder` for the list. Touches no widget, so that the first folder is read on a thread of its
// own while the dialog is being built.
Result<Listing> readListing(const QString& folder, HiddenEntries hidden, std::optional<FileFilter> filter);

} // namespace platform::sysdlg
