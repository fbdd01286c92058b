#pragma once
// Whether the toolkit can reach a display, found out before its application is made (toolkit side, not
// part of the C interface). The toolkit ends the process when none of the platform plugins it tries can
// start, which in a host's process means the host dies for a dialog; asking first lets the dialog fail.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sysdlg {

// What the choice looks at: the environment, and whether a plugin is installed and its display answers.
struct DisplayProbes {
    std::function<const char*(const char* name)> environment;
    std::function<bool(std::string_view plugin)> pluginInstalled;
    // `display` is the X display name (empty: the library's own default from DISPLAY).
    std::function<bool(const std::string& display)> xServerAnswers;
    std::function<bool()> waylandCompositorAnswers;
};

// The probes of this process: its environment, the toolkit's plugin folders, real connections.
DisplayProbes systemProbes();

// The platform plugin, with its arguments ("xcb", "wayland", "offscreen:fontengine=freetype" …), that the
// toolkit should start with: the first one it would try whose display can be reached, in the order it
// would try them (QT_QPA_PLATFORM's list, else the session's kind). Nothing when none can.
std::optional<std::string> reachablePlatform(const DisplayProbes& probes);

// Closes the connection that systemProbes() keeps to the last X server that answered; called once the
// toolkit's application holds its own.
void letGoOfDisplayCheck();

} // namespace platform::sysdlg
