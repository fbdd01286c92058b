#pragma once
// The mark that proves an entry under a temporary name is one this user's run of the program made, and
// tells whether that run has ended: an extended attribute set through the entry's own descriptor when
// it is made. Its text names the run (machine, boot, PID namespace, process id and start time) and ends
// in a keyed hash of that text, the entry's inode, its birth time and its temporary name, under a key
// only this user can read. So the mark cannot be set by anyone else, nor copied onto another entry, nor
// survive a rename to another name; an entry whose mark does not check out is never removed or entered.
//
// A run has ended when the machine has booted since, or when, in the same boot and PID namespace, no
// process of that id and start time runs. A run on another machine or in another PID namespace (a
// container, a sandbox, a network folder shared with another machine) cannot be checked from here: its
// entries stay.

#include <cstdint>
#include <string>

namespace platform::fs {

// Marks the entry open as `fd`, just made as `name`, and returns its inode (0 if it was not read).
// Best effort: where the file system keeps no extended attributes, or no key can be kept, the entry
// goes unmarked and no cleanup will remove it.
std::uint64_t markAsOurs(int fd, const std::string& name);
// Takes the mark off a folder that has its own name now, so that nothing could pass it and all it holds
// for a leftover. (A file may keep it: whoever could rename it to a temporary name could remove it.)
void unmark(int fd);

// Whether the entry open as `fd`, found as `name`, carries a mark of ours that checks out and whose run
// has ended: only then is it a leftover to remove.
bool isLeftOverByEndedRun(int fd, const std::string& name);

} // namespace platform::fs
