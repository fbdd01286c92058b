#pragma once
// Disconnecting a network drive: unmounts the desktop's mount whose root is `mountPoint` in the FUSE
// folder, waiting for it while the windows repaint. A mount that is busy (a file still open on it) is
// refused by the desktop, and the error says so, naming the drive.

#include "platform/core/result.h"

#include <QString>

class QWidget;

namespace platform {

Result<void> disconnectNetworkDrive(const QString& mountPoint, const QString& name, QWidget* parent);

} // namespace platform
