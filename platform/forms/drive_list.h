#pragma once
// The drive list: the volumes a user works in (volumes.h), local ones by their mount points, network
// ones by their names. Drive is the chosen volume's mount point as text, whatever the entry shows; hand
// it to FolderList::openDrive() to open that volume's current folder. Change is raised when another
// drive is chosen. The list follows mounts and unmounts as the desktop reports them, and is read again
// each time it drops down.
//
// Its context menu, and Ctrl+L while it has the focus, connect a network drive: the user types a
// location (platform/vfs/location.h), the list mounts it, chooses it and raises Change, so the pane opens
// the folder the location names. A failure is told in a message box parented to the list's window;
// Cancel is not a failure. A network drive chosen in the list can be disconnected from the same menu.

#include "platform/forms/volumes.h"

#include <QComboBox>

class QAction;

namespace platform {

class DriveList final : public QComboBox {
    Q_OBJECT
public:
    // Starts on the volume of the process's current folder, without raising Change.
    explicit DriveList(QWidget* parent = nullptr, const char* mountTable = "/proc/self/mountinfo");

    QString drive() const { return m_drive; }
    // The chosen drive as the list names it: a local volume's mount point, a network drive's own name.
    QString driveName() const { return m_driveName; }
    // Chooses the volume mounted at `mountPoint` (ignored if there is none); raises Change when that is
    // another drive.
    void setDrive(const QString& mountPoint);
    // Shows the volume on which `path` lies, without raising Change (to keep the list in step with a
    // folder list whose drive could not be opened).
    void showVolumeOf(const QString& path);

    // Asks for a location and connects it, as the context menu's "Connect to Server..." does.
    void connectToServer();
    // Disconnects the chosen network drive; on success the list moves to the volume of the process's
    // current folder and raises Change.
    void disconnectDrive();

    void showPopup() override;

signals:
    void Change();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void reload();
    void chosen(int index);
    int indexOf(const QString& mountPoint) const;
    const Volume* chosenVolume() const;

    const QByteArray m_mountTable;
    std::vector<Volume> m_volumes;
    QString m_drive;     // the drive as last chosen, so that choosing the same one again raises nothing
    QString m_driveName; // and its entry's text, kept while the volume is gone
    QString m_lastLocation;
    QAction* m_connect;
    QAction* m_disconnect;
};

} // namespace platform
