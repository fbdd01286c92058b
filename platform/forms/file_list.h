#pragma once
// The file list. Path is the folder whose files it lists (assigning it lists that folder again);
// FileName is the highlighted file's name without its folder, empty when none is highlighted. A click on
// a file raises Click. Listing and Refresh leave no file highlighted, so a name is only ever one the
// user picked in the list as it now is.

#include "platform/core/result.h"
#include "platform/forms/name_list_view.h"

namespace platform {

class FileList final : public NameListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    const QString& path() const { return m_path; }
    // Lists the files of `folder`. When it cannot be read the list keeps what it had.
    Result<void> setPath(const QString& folder);
    QString fileName() const;
    // Reads the disk again. A folder that has gone away lists no files.
    void Refresh();

private:
    void list(const QString& folder, std::vector<QString> files);

    QString m_path;
};

} // namespace platform
