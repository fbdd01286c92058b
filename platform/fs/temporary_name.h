#pragma once
// Names for entries written beside the one they will replace. Hidden, short (so that a long name beside
// them still fits), and unique within the process; creating one with O_EXCL (or mkdirat, symlinkat)
// settles the rare clash with another process. The name holds the process id, so that what a killed
// run left is known as such.

#include <string>

namespace platform::fs {

std::string temporaryName();

// Whether `name` is one of temporaryName()'s, made by a process that no longer runs.
bool isLeftoverOfEndedRun(const char* name);

} // namespace platform::fs
