#pragma once
// The backup of a file that a save writes into itself (a file with other names, or another's file that
// we may write). Its old content is copied in full beside it and given a visible name before a byte of
// the file changes, and the name goes once the new content is on the disk; so a save that is killed or
// loses power part-way leaves the old content where the user can see it, and no cleanup of temporary
// files ever takes it. The name is "<name>~", or "<name>.~N~" when that is taken (by the user's own
// backup, or one an earlier save left), so a save never writes over a backup that may be the only whole
// copy of an older text.
//
// A backup carries a mark, an extended attribute holding the name of the file it was made for, so that
// the next start of the editor on that file can say that a save of ours did not finish, rather than
// take every "name~" for ours. A file system without extended attributes keeps the backup unmarked.

#include "platform/fs/system.h"

#include <QString>
#include <QStringList>

#include <string>

namespace platform {

// Marks the backup being written through `file` as the one of `name`. A file system that cannot hold
// the mark is no failure.
fs::SystemResult<void> markAsBackupOf(int file, const std::string& name);

// Gives the flushed backup `temporary` of `folder` the first free backup name of `name`, then flushes
// the folder so that the name is on the disk before the file is written. Returns the name given.
fs::SystemResult<std::string> nameBackup(int folder, const std::string& temporary, const std::string& name);

// The backups of ours that are there for the file at `path` (a link is followed), as paths.
QStringList keptBackupsOf(const QString& path);

// "<name>~" for number 0, "<name>.~N~" for a later one, shortened so that it fits a name's limit of
// 255 bytes (never in the middle of a character).
std::string backupName(const std::string& name, int number);

} // namespace platform
