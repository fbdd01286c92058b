#pragma once
// Connecting a network drive: mounts a location (see location.h) through GIO, asking the server's
// questions through mount_questions.h, and tells where the mount is reached in the FUSE folder.
//
// The call waits for the mount while the windows keep repainting; after half a second a progress dialog
// shows what is being connected, with a Cancel button. Cancelling, there or in a question, returns
// Error::cancelled(). Any other failure names the location and the reason: a refused login, a server
// that does not answer, a folder that does not exist, no virtual file system in the session, or a mount
// that has no FUSE folder. A location that is already mounted is simply reached; one whose last mount is
// still going away (its server's connection was cut a moment ago) is mounted anew once that has gone,
// waiting up to ten seconds for it.

#include "platform/core/result.h"

#include <QString>

class QWidget;

namespace platform {

struct ConnectedLocation {
    QString mountPoint; // the mount's root in the FUSE folder: the drive
    QString folder;     // the folder the location names, in the FUSE folder
};

Result<ConnectedLocation> connectLocation(const QString& typed, QWidget* parent);

} // namespace platform
