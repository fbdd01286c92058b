#pragma once
// The process's file creation mask, read without changing it (umask() can only be read by setting
// it, which would race with other threads creating files).

#include <sys/types.h>

namespace platform::fs {

// The mask, or 0777 when it cannot be read (so that callers set every mode explicitly).
mode_t processUmask();

} // namespace platform::fs
