#pragma once
// Runs a long file operation the way a handler needs it: the handler waits for the outcome, as it would
// for a plain call, while the operation runs on a worker thread and a local event loop keeps every window
// repainting. Once the operation has run for about half a second a modal progress dialog shows what has
// been done, with a Cancel button that asks the operation to stop (Progress::cancelRequested()). It is
// updated four times a second, and its texts and bar are what a screen reader reads and announces.
//
// While it runs the user's input reaches only that dialog, so no second operation can start and no
// window closes under it. The outcome is the operation's own: a stopped operation returns
// Error::cancelled(), which the caller reports as cancelled.

#include "platform/core/result.h"
#include "platform/forms/work_count.h"
#include "platform/fs/file_system_object.h"

#include <QString>

#include <chrono>
#include <functional>

class QWidget;

namespace platform {

using LongOperation = std::function<Result<void>(fs::Progress& progress)>;

// `description` heads the progress dialog ("Copying /a to /b"). The dialog is parented to `parent`.
Result<void> runLongOperation(QWidget* parent, const QString& description, LongOperation operation,
                              std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(500));

// The same, with `countWork` run on a second thread beside the operation from the moment the dialog
// shows: once it has counted the whole of the work, the dialog shows how much of how much is done, the
// share on a determinate bar, the speed and the time left. The count is stopped when the operation ends;
// the operation never waits for it. It runs at the operation's own priority: at idle priority on a busy
// machine it held the operation up (a move across volumes took nearly four times as long), most likely
// by being preempted while the kernel held a folder's lock for it.
Result<void> runLongOperation(QWidget* parent, const QString& description, LongOperation operation,
                              WorkCounter countWork,
                              std::chrono::milliseconds dialogDelay = std::chrono::milliseconds(500));

// True while an operation runs (the handler is waiting in runLongOperation()).
bool longOperationRunning();

} // namespace platform
