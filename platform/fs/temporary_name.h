#pragma once
// Names for entries written beside the one they will replace. Hidden, short (so that a long name beside
// them still fits), and unique within the process; creating one with O_EXCL (or mkdirat, symlinkat)
// settles the rare clash with another process.

#include <string>

namespace platform::fs {

std::string temporaryName();

} // namespace platform::fs
