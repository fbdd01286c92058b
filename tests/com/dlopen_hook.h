#pragma once
// The test program's own dlopen, over the C library's: it runs a hook just before the next real load,
// so that a test can swap a file at the moment the runtime has checked it and is about to load it.

#include <functional>

// `hook` runs once, with the name passed, before the next dlopen that may load (not RTLD_NOLOAD).
void runBeforeNextDlopen(std::function<void(const char* file)> hook);
