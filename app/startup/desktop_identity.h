#pragma once
// How the desktop knows the program's windows: by its desktop entry's name (the Wayland application
// id; the X class is the application name, which the entry's StartupWMClass names) and by its icon.

namespace vostrel {

// Call once the application object exists, before any window is made.
void presentToDesktop();

} // namespace vostrel
