#pragma once
// The test program's own renameat and renameat2, over the C library's: one chosen call that puts a
// temporary file (".vostrel-..." names) in place of another name fails, so that a test sees what a
// failure in the middle of putting many files in place leaves.

// The `nth` (1 for the next) such call fails with `code`; 0 turns it off.
void failNthPutInPlace(int nth, int code);
// The `nth` such call kills the process instead (SIGKILL); 0 turns it off.
void killAtNthPutInPlace(int nth);
// The first removal of a temporary entry (what an old entry waited under, once all are in place) kills
// the process; false turns it off.
void killAtFirstTemporaryRemoval(bool on);
