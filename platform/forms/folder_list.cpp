/*
 * Shows one open folder as an indented tree: its ancestors first, then its subfolders. list()
 * rebuilds m_path, m_ancestors and the entries together, and entryPath() relies on their
 * agreement, since a row below m_ancestors.size() is an index into it and later rows are
 * subfolders of m_path. Opening an entry goes through setPath(), which reads the folder before
 * touching the list.
 */
#include "platform/forms/folder_list.h"
#include "platform/bridge/error_text.h"

#include "platform/forms/folder_reader.h"
#include "platform/forms/volumes.h"

#include <QStringList>

namespace platform {

// Works on the text alone, so symbolic links are not resolved: "/a/link/../b" becomes "/a/b"
// wherever the link leads. A ".." at the root is dropped, so "/../etc" gives "/etc".
QString normalFolderPath(const QString& folder) {
    const QString absolute =
        folder.startsWith(QLatin1Char('/')) ? folder : childPath(processCurrentFolder(), folder);
    QStringList parts;
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

FolderList::FolderList(QWidget* parent) : NameListView(parent) {
    connect(this, &NameListView::Open, this, &FolderList::openEntry);
    const QString start = normalFolderPath(processCurrentFolder());
    auto subfolders = readFolder(start, EntryKind::Folders);
    list(start, subfolders ? subfolders.value() : std::vector<QString>{});
}

Result<void> FolderList::setPath(const QString& folder) {
    const QString target = normalFolderPath(folder);
    auto subfolders = readFolder(target, EntryKind::Folders);
    if (!subfolders)
        return subfolders.releaseError();
    // Compared before list() overwrites m_path; Change is raised after it, so that its receivers
    // find the new folder already listed.
    const bool changed = target != m_path;
    list(target, subfolders.value());
    if (changed)
        emit Change();
    return {};
}

Result<void> FolderList::openDrive(const QString& drive) {
    return setPath(currentFolderOfVolume(drive, allVolumes()));
}

void FolderList::Refresh() {
    auto subfolders = readFolder(m_path, EntryKind::Folders);
    list(m_path, subfolders ? subfolders.value() : std::vector<QString>{});
}

QString FolderList::entryPath(int row) const {
    if (row < 0 || row >= count())
        return {};
    const auto ancestors = static_cast<int>(m_ancestors.size());
    if (row < ancestors)
        return m_ancestors[static_cast<std::size_t>(row)];
    return childPath(m_path, entryName(row));
}

void FolderList::list(const QString& folder, const std::vector<QString>& subfolders) {
    m_path = folder;
    m_ancestors.clear();
    std::vector<ListEntry> entries;
    entries.reserve(subfolders.size() + 8);
    m_ancestors.push_back(QStringLiteral("/"));
    entries.push_back({QStringLiteral("/"), 0, ListEntry::Icon::OpenFolder});
    QString walked;
    // For "/home/ann" the ancestors become "/", "/home" and "/home/ann" at depths 0, 1 and 2;
    // subfolders get depth 3, and row 2, the open folder, is highlighted.
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + part;
        entries.push_back({part, static_cast<int>(m_ancestors.size()), ListEntry::Icon::OpenFolder});
        m_ancestors.push_back(walked);
    }
    const int depth = static_cast<int>(m_ancestors.size());
    for (const QString& name : subfolders)
        entries.push_back({name, depth, ListEntry::Icon::Folder});
    setEntries(std::move(entries));
    highlightRow(depth - 1);
}

void FolderList::openEntry(int row) {
    const QString target = entryPath(row);
    // The path is empty for a row outside the list, and such a row is ignored.
    if (target.isEmpty())
        return;
    if (auto opened = setPath(target); !opened)
        emit OpenFailed(platform::errorText(opened.error()));
}

} // namespace platform
