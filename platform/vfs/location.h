#pragma once
// What a user types to connect a network drive, made into the location GIO mounts:
//   sftp://user@host/folder   smb://server/share   ftp://host   ftps://  dav://  davs://  archive://...
// and an archive file (".zip", ".tar.gz", ".tgz", ".tar.bz2", ".tar.xz", ".tar", ".7z", ".iso"), typed
// as a path or a file: location, which becomes the archive:// location of that file. Anything else is
// refused with a message that names what was typed.

#include "platform/core/result.h"

#include <QString>

namespace platform {

Result<QString> mountLocation(const QString& typed);

} // namespace platform
