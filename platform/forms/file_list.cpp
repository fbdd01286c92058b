/*
 * Reads one folder's files and hands their names to the list view. The constructor and Refresh()
 * show an empty list for an unreadable folder but still keep its path, while setPath() changes
 * nothing until the read has succeeded.
 */
#include "platform/forms/file_list.h"

#include "platform/forms/folder_list.h"
#include "platform/forms/folder_reader.h"
#include "platform/forms/volumes.h"

namespace platform {

FileList::FileList(QWidget* parent) : NameListView(parent) {
    const QString start = normalFolderPath(processCurrentFolder());
    auto files = readFolder(start, EntryKind::Files);
    list(start, files ? std::move(files).value() : std::vector<QString>{});
}

Result<void> FileList::setPath(const QString& folder) {
    const QString target = normalFolderPath(folder);
    auto files = readFolder(target, EntryKind::Files);
    if (!files)
        return files.releaseError();
    list(target, std::move(files).value());
    return {};
}

QString FileList::fileName() const {
    const int row = highlightedRow();
    return row < 0 ? QString() : entryName(row);
}

void FileList::Refresh() {
    auto files = readFolder(m_path, EntryKind::Files);
    list(m_path, files ? std::move(files).value() : std::vector<QString>{});
}

void FileList::list(const QString& folder, std::vector<QString> files) {
    // Refresh() passes m_path itself as the folder; assigning a QString to itself leaves it
    // unchanged.
    m_path = folder;
    std::vector<ListEntry> entries;
    entries.reserve(files.size());
    for (QString& name : files)
        entries.push_back({std::move(name)});
    setEntries(std::move(entries));
}

} // namespace platform
