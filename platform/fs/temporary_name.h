#pragma once
// Names for entries written beside the one they will replace. Hidden, short (so that a long name beside
// them still fits), and unique within the process; creating one with O_EXCL (or mkdirat, symlinkat)
// settles the rare clash with another process. The name holds the process id and a counter, in
// lowercase hexadecimal without leading zeros; a name is taken for one of ours only when it is
// spelled exactly so. That a name is ours in spelling proves nothing about who made it: run_mark.h does.

#include <string>

namespace platform::fs {

// An entry being written: ".vostrel-PID-N.part".
std::string temporaryName();
// The record of an all-or-nothing replacement in progress (replace_journal.h): ".vostrel-PID-N.journal".
std::string journalName();

enum class TemporaryKind { None, Entry, Journal };
// Which of the two names `name` is spelled as, if either.
TemporaryKind temporaryKindOf(const char* name);

} // namespace platform::fs
