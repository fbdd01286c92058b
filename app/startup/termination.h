#pragma once
// Ending the program when the system asks (SIGTERM at logout or from kill, SIGINT from Ctrl+C in a
// terminal, SIGHUP when the terminal goes) the way closing its main window ends it, so that a file
// operation under way is cancelled and undone as its Cancel button would, never cut off halfway.

namespace vostrel {

// Catches the three signals; each one then ends the application's event loop. Call once the
// application object exists.
void endOnTerminationSignals();

// What main() returns: `status` from the event loop, or, when a signal ended the program, the end that
// signal would have had, so that a shell or session manager sees the program ended by it.
int finalStatus(int status);

} // namespace vostrel
