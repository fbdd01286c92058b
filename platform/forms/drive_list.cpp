#include "platform/forms/drive_list.h"

#include "platform/forms/accessibility.h"

#include <QSignalBlocker>

namespace platform {

DriveList::DriveList(QWidget* parent, const char* mountTable) : QComboBox(parent), m_mountTable(mountTable) {
    installFormAccessibility();
    reload();
    showVolumeOf(processCurrentFolder());
    connect(this, &QComboBox::activated, this, &DriveList::chosen);
}

void DriveList::setDrive(const QString& mountPoint) {
    const int index = findText(mountPoint, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        chosen(index);
}

void DriveList::showVolumeOf(const QString& path) {
    const QString volume = volumeOf(path, m_volumes);
    const QSignalBlocker blocker(this);
    setCurrentIndex(findText(volume, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_drive = currentText();
}

void DriveList::showPopup() {
    reload();
    QComboBox::showPopup();
    announceCurrentEntry(view());
}

void DriveList::reload() {
    m_volumes = workVolumes(m_mountTable.constData());
    const QSignalBlocker blocker(this);
    clear();
    for (const Volume& v : m_volumes)
        addItem(v.mountPoint);
    // A volume that went away stays shown until another is chosen, so that the list matches its folder.
    if (!m_drive.isEmpty() && findText(m_drive, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        addItem(m_drive);
    setCurrentIndex(findText(m_drive, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void DriveList::chosen(int index) {
    setCurrentIndex(index);
    if (currentText() == m_drive)
        return;
    m_drive = currentText();
    emit Change();
}

} // namespace platform
