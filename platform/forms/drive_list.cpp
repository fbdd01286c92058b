/*
 * Keeps a combo box of volumes in step with the mounts and raises Change only when the chosen
 * mount point differs from the last one. User picks and setDrive() both go through chosen(), the
 * single place that raises it, while showVolumeOf() and reload() set the entry with signals
 * blocked. m_drive, not the combo's index, is the lasting record of the choice: reload() throws
 * the entries away and finds the drive again by it. The server and disconnect commands change the
 * mounts, reload and then choose through setDrive().
 */
#include "platform/forms/drive_list.h"

#include "platform/bridge/error_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/accessibility.h"
#include "platform/vfs/connect_location.h"
#include "platform/vfs/disconnect_drive.h"
#include "platform/vfs/network_mounts.h"

#include <QCoreApplication>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalBlocker>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(DriveList) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// Gives the part after the last slash, so "/mnt/docs" gives "docs"; a path ending in a slash has
// an empty last part and is returned whole.
QString lastName(const QString& path) {
    const QString name = path.section(QLatin1Char('/'), -1);
    return name.isEmpty() ? path : name;
}

} // namespace

DriveList::DriveList(QWidget* parent, const char* mountTable) : QComboBox(parent), m_mountTable(mountTable) {
    installFormAccessibility();
    m_connect = new QAction(Texts::tr("&Connect to Server..."), this);
    m_connect->setObjectName(QStringLiteral("connectToServer"));
    m_connect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    m_connect->setShortcutContext(Qt::WidgetShortcut);
    connect(m_connect, &QAction::triggered, this, &DriveList::connectToServer);
    addAction(m_connect);
    m_disconnect = new QAction(Texts::tr("&Disconnect"), this);
    m_disconnect->setObjectName(QStringLiteral("disconnectDrive"));
    connect(m_disconnect, &QAction::triggered, this, &DriveList::disconnectDrive);

    reload();
    showVolumeOf(processCurrentFolder());
    // The combo emits activated for user picks alone, so the setCurrentIndex() calls in this class
    // do not come back into chosen().
    connect(this, &QComboBox::activated, this, &DriveList::chosen);
    connect(&MountWatcher::instance(), &MountWatcher::changed, this, &DriveList::reload);
}

void DriveList::setDrive(const QString& mountPoint) {
    const int index = indexOf(mountPoint);
    if (index >= 0)
        chosen(index);
}

void DriveList::showVolumeOf(const QString& path) {
    const QSignalBlocker blocker(this);
    // With no matching volume the index is -1, and both the drive and its name become empty.
    setCurrentIndex(indexOf(volumeOf(path, m_volumes)));
    m_drive = currentData().toString();
    m_driveName = currentText();
}

void DriveList::showPopup() {
    reload();
    QComboBox::showPopup();
    announceCurrentEntry(view());
}

void DriveList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(m_connect);
    const Volume* volume = chosenVolume();
    if (volume && volume->kind == VolumeKind::Network)
        menu.addAction(m_disconnect);
    menu.exec(event->globalPos());
}

void DriveList::connectToServer() {
    const std::optional<QString> typed =
        InputBox(Texts::tr("Server or archive to open as a drive, for instance sftp://user@server/folder, "
                                "smb://server/share, ftp://server, davs://server/folder or /home/me/files.zip:"),
                 Texts::tr("Connect to Server"), m_lastLocation, window());
    if (!typed)
        return;
    // Kept before connecting, so after a failed attempt the box opens again with the same text.
    m_lastLocation = *typed;
    Result<ConnectedLocation> connected = connectLocation(*typed, window());
    if (!connected) {
        if (!connected.error().isCancelled())
            MsgBox(errorText(connected.error()), MsgBoxStyle::Exclamation, {}, window());
        return;
    }
    reload();
    const ConnectedLocation& location = connected.value();
    if (indexOf(location.mountPoint) < 0) {
        // The desktop may tell of the new mount only after it is usable; show it until it does.
        const QSignalBlocker blocker(this);
        // This entry is not in m_volumes; later reloads keep it through m_drive, which the
        // setDrive() call below sets.
        addItem(lastName(location.mountPoint), location.mountPoint);
    }
    setDrive(location.mountPoint);
}

void DriveList::disconnectDrive() {
    const Volume* volume = chosenVolume();
    if (!volume || volume->kind != VolumeKind::Network)
        return;
    const QString name = volume->name;
    if (Result<void> done = disconnectNetworkDrive(volume->mountPoint, name, window()); !done) {
        if (!done.error().isCancelled())
            MsgBox(errorText(done.error()), MsgBoxStyle::Exclamation, {}, window());
        return;
    }
    // The drive is gone: the list no longer keeps it shown, and moves to the current folder's volume.
    m_drive.clear();
    // With m_drive empty this selects nothing, and the setDrive() that follows sees a different
    // drive and so raises Change, provided that volume is listed.
    reload();
    setDrive(volumeOf(processCurrentFolder(), m_volumes));
}

void DriveList::reload() {
    m_volumes = allVolumes(m_mountTable.constData());
    // clear() and addItem() move the current index, and listeners are not to see those passing
    // states.
    const QSignalBlocker blocker(this);
    clear();
    for (const Volume& v : m_volumes)
        addItem(v.name, v.mountPoint);
    // A volume that went away stays shown until another is chosen, so that the list matches its folder.
    if (!m_drive.isEmpty() && indexOf(m_drive) < 0)
        addItem(m_driveName, m_drive);
    setCurrentIndex(indexOf(m_drive));
}

void DriveList::chosen(int index) {
    setCurrentIndex(index);
    if (currentData().toString() == m_drive)
        return;
    m_drive = currentData().toString();
    m_driveName = currentText();
    emit Change();
}

int DriveList::indexOf(const QString& mountPoint) const {
    // Empty stands for no drive; the -1 leaves the combo without a current entry when passed to
    // setCurrentIndex().
    if (mountPoint.isEmpty())
        return -1;
    return findData(mountPoint, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// The result points into m_volumes, so it holds only until the next reload() replaces them. It is
// null when no drive is chosen or the chosen one is not among the volumes last read.
const Volume* DriveList::chosenVolume() const {
    for (const Volume& v : m_volumes) {
        if (v.mountPoint == m_drive)
            return &v;
    }
    return nullptr;
}

} // namespace platform
