#pragma once
// Where this library was loaded from, read at run time, so that a renamed copy reports its own name.

#include "dialogctl/control_types.h"

#include <string>

namespace pendlow {

// The full path of the loaded library file, as the dynamic loader knows it.
std::string modulePath();

// The library's application name: its file name without folder and extension ("Pendlow").
String applicationName();

// The file-name part of `path` without its last extension ("/a/b/Pendlow.so" gives "Pendlow").
std::string applicationNameOf(const std::string& path);

} // namespace pendlow
