#pragma once
// The record of an all-or-nothing replacement of many entries (an overwriting folder copy), so that a
// run killed while it exchanges new entries for old ones is finished or undone by the next operation in
// that folder, and no old entry kept under a temporary name is ever removed as a mere leftover.
//
// The journal is a small file of ours (marked, run_mark.h) in the folder the copy writes into, written
// and flushed with that folder before the first exchange. It lists each pair: where the name is, the
// temporary name beside it, and the inodes of the old and the new entry, so that the recovery acts on
// exactly those entries and on nothing that took their names since. Once every pair is exchanged it
// says so; it goes once the old entries are gone.

#include "platform/fs/system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::fs {

struct PendingPair {
    std::string folderPath; // the folder that holds the name, below the journal's folder: "" or "a/b/"
    dev_t folderDev = 0;    // and which folder that is
    std::uint64_t folderIno = 0;
    std::string name;
    std::string temporary;
    std::uint64_t oldIno = 0; // 0 when the name was free
    std::uint64_t newIno = 0;
};

class ReplaceJournal {
public:
    // Writes the pairs to a new journal in `root`, on the disk with its name before this returns.
    static SystemResult<ReplaceJournal> begin(int root, const std::vector<PendingPair>& pairs);
    ReplaceJournal(ReplaceJournal&&) noexcept = default;
    ReplaceJournal& operator=(ReplaceJournal&&) = delete;
    ~ReplaceJournal() = default;

    // Records, on the disk, that every pair is exchanged: from here on the step is finished, not undone.
    SystemResult<void> exchanged();
    // Removes the journal once the step is finished or undone.
    void remove();

private:
    ReplaceJournal(int root, std::string name, UniqueFd file);
    int m_root;
    std::string m_name;
    UniqueFd m_file;
};

// Finishes (every pair was exchanged) or undoes (otherwise) the step recorded by a run that ended, in
// the journal `name` of `root`, open as `journal`; then removes the journal.
void recoverReplacement(int root, const std::string& name, int journal);

} // namespace platform::fs
