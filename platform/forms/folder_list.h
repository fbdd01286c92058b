#pragma once
// The folder list. Path is the open folder: the list shows its ancestors from "/" down (so the user can
// go up) and below it its subfolders. A single click on an entry raises Click and only highlights it;
// opening an entry (double click, Enter) or assigning Path raises Change when the open folder changes.

#include "platform/core/result.h"
#include "platform/forms/name_list_view.h"

namespace platform {

class FolderList final : public NameListView {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The open folder: "/" for the root, no trailing separator otherwise.
    const QString& path() const { return m_path; }
    // Opens `folder` (absolute, or relative to the process's current folder). When it cannot be read the
    // list keeps the folder it had and the error says why.
    Result<void> setPath(const QString& folder);
    // Opens the current folder of the volume (drive) mounted at `drive`.
    Result<void> openDrive(const QString& drive);
    // Reads the disk again. An open folder that has gone away lists no subfolders.
    void Refresh();

    // The full path of an entry as listed: an ancestor, the open folder or a subfolder.
    QString entryPath(int row) const;

signals:
    void Change();
    // The user opened an entry that cannot be read; the list stays as it was.
    void OpenFailed(const QString& reason);

private:
    void list(const QString& folder, const std::vector<QString>& subfolders);
    void openEntry(int row);

    QString m_path;
    std::vector<QString> m_ancestors; // full paths from "/" to the open folder, both included
};

// `folder` made absolute and clean: no ".", "..", doubled or trailing separators ("/" stays "/").
QString normalFolderPath(const QString& folder);

} // namespace platform
