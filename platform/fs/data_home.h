#pragma once
// The user's data folder by the XDG base directory rules: $XDG_DATA_HOME when it is absolute, else
// ~/.local/share ($HOME, or the home folder of the user's account); empty when there is none.

#include <string>

namespace platform::fs {

std::string dataHome();

} // namespace platform::fs
