#pragma once
// The drive list: the volumes a user works in, shown by their mount points. Drive is the chosen volume's
// mount point as text; hand it to FolderList::openDrive() to open that volume's current folder. Change is
// raised when another drive is chosen. The list is read again each time it drops down, so a volume
// mounted meanwhile shows up.

#include "platform/forms/volumes.h"

#include <QComboBox>

namespace platform {

class DriveList final : public QComboBox {
    Q_OBJECT
public:
    // Starts on the volume of the process's current folder, without raising Change.
    explicit DriveList(QWidget* parent = nullptr, const char* mountTable = "/proc/self/mounts");

    QString drive() const { return currentText(); }
    // Chooses the volume mounted at `mountPoint` (ignored if there is none); raises Change when that is
    // another drive.
    void setDrive(const QString& mountPoint);
    // Shows the volume on which `path` lies, without raising Change (to keep the list in step with a
    // folder list whose drive could not be opened).
    void showVolumeOf(const QString& path);

    void showPopup() override;

signals:
    void Change();

private:
    void reload();
    void chosen(int index);

    const QByteArray m_mountTable;
    std::vector<Volume> m_volumes;
    QString m_drive; // the drive as last chosen, so that choosing the same one again raises nothing
};

} // namespace platform
