#pragma once
// A record of the calls that decide what reaches the disk (fsync, fdatasync, syncfs) and of the
// renames and removals around them, made by the file system library while a test watches. The test
// executable's own definitions of these functions stand in front of the C library's for the library
// (call_log.c), and pass every call on.

#include <cstddef>

extern "C" {
void callLogStart(void);
void callLogStop(void);
std::size_t callLogCount(void);
// "fsync", "fdatasync", "syncfs", "rename NAME" (the new name) or "unlink NAME".
const char* callLogEntry(std::size_t index);
}
