/*
 * Keeps the journal as lines of text: a header, one "P" line for each pair, "end", and later
 * "exchanged". begin() has everything up to "end" on the disk before it hands the journal back,
 * exchanged() appends the last line, and remove() unlinks the file. recoverReplacement() parses
 * what it finds, reopens each pair's folder and compares the inodes now at the two names with the
 * recorded ones, which decides whether the pair is finished, undone or left alone.
 */
#include "platform/fs/replace_journal.h"

#include "platform/fs/replacing_file.h"
#include "platform/fs/run_mark.h"
#include "platform/fs/temporary_name.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <sstream>

namespace platform::fs {

namespace {

constexpr char kHeader[] = "vostrel replace 1";

// Names are bytes, newlines and spaces included: written in hexadecimal, "-" for none.
std::string hexOf(const std::string& bytes) {
    if (bytes.empty())
        return "-";
    std::string text;
    // Unsigned, because a byte such as 0xe9 in a signed char would shift to a negative index.
    for (const unsigned char c : bytes) {
        text += "0123456789abcdef"[c >> 4];
        text += "0123456789abcdef"[c & 0xf];
    }
    return text;
}

// Reads hexOf's form back: "0a" becomes one byte of value 10. Uppercase digits and odd lengths are
// refused, and after a refusal `bytes` may hold the part decoded so far.
bool fromHex(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text == "-")
        return true;
    if (text.size() % 2 != 0)
        return false;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

struct Parsed {
    std::vector<PendingPair> pairs;
    bool listed = false;    // every pair written, so exchanges may have begun
    bool exchanged = false; // every exchange done
};

Parsed parse(int fd) {
    std::string text;
    char buffer[65536];
    off_t at = 0;
    // Reads from offset 0 on, whatever the descriptor's own position is.
    while (auto got = system::pread(fd, buffer, sizeof buffer, at)) {
        if (got.value() == 0)
            break;
        text.append(buffer, got.value());
        at += static_cast<off_t>(got.value());
    }
    Parsed parsed;
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader)
        return parsed;
    // Only whole lines count: a run killed while writing the journal exchanged nothing.
    while (std::getline(lines, line) && !lines.eof()) {
        if (line == "end") {
            parsed.listed = true;
            continue;
        }
        if (line == "exchanged") {
            // Believed only after "end", since exchanges begin once the whole list is written.
            parsed.exchanged = parsed.listed;
            continue;
        }
        std::istringstream fields(line);
        std::string tag, path, name, temporary;
        PendingPair pair;
        unsigned long long dev = 0;
        // One malformed line discards the whole record, so the recovery touches no pair at all. A
        // slash in either name is refused because both are used as direct children of the pair's
        // folder.
        if (!(fields >> tag >> path >> dev >> pair.folderIno >> name >> temporary >> pair.oldIno >> pair.newIno) ||
            tag != "P" || !fromHex(path, pair.folderPath) || !fromHex(name, pair.name) ||
            !fromHex(temporary, pair.temporary) || pair.name.empty() || pair.temporary.empty() ||
            pair.name.find('/') != std::string::npos || pair.temporary.find('/') != std::string::npos ||
            temporaryKindOf(pair.temporary.c_str()) != TemporaryKind::Entry)
            return {};
        pair.folderDev = static_cast<dev_t>(dev);
        parsed.pairs.push_back(std::move(pair));
    }
    return parsed;
}

// Gives 0 when the name cannot be examined, the same value a pair has for a name that was free. A
// symbolic link is examined itself, not its target.
std::uint64_t inodeOf(int folder, const std::string& name) {
    auto stat = system::fstatat(folder, name.c_str(), AT_SYMLINK_NOFOLLOW);
    return stat ? stat.value().ino : 0;
}

} // namespace

ReplaceJournal::ReplaceJournal(int root, std::string name, UniqueFd file)
    : m_root(root), m_name(std::move(name)), m_file(std::move(file)) {}

SystemResult<ReplaceJournal> ReplaceJournal::begin(int root, const std::vector<PendingPair>& pairs) {
    std::string text = std::string(kHeader) + '\n';
    for (const PendingPair& pair : pairs)
        text += "P " + hexOf(pair.folderPath) + ' ' + std::to_string(pair.folderDev) + ' ' +
                std::to_string(pair.folderIno) + ' ' + hexOf(pair.name) + ' ' + hexOf(pair.temporary) + ' ' +
                std::to_string(pair.oldIno) + ' ' + std::to_string(pair.newIno) + '\n';
    text += "end\n";
    for (int attempt = 0;; ++attempt) {
        std::string name = journalName();
        // Each write is on the disk when it returns (O_DSYNC): the journal is only ever appended to.
        auto made = system::openat(root, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_DSYNC, 0600);
        if (!made) {
            // A clash means the drawn name is taken; up to 100 further names are tried before
            // EEXIST goes back to the caller.
            if (made.error().code == EEXIST && attempt < 100)
                continue;
            return made.releaseError();
        }
        ReplaceJournal journal(root, std::move(name), std::move(made).value());
        markAsOurs(journal.m_file.get(), journal.m_name);
        auto written = system::writeAll(journal.m_file.get(), text.data(), text.size());
        // O_DSYNC covers the file's content but not its entry in `root`, which needs the folder's
        // own flush.
        if (written)
            written = system::fsync(root);
        if (!written) {
            journal.remove();
            return written.releaseError();
        }
        return journal;
    }
}

// A run killed part way through this write leaves a line without its newline, which parse()
// ignores, so the step is still undone.
SystemResult<void> ReplaceJournal::exchanged() {
    static constexpr char kLine[] = "exchanged\n";
    return system::writeAll(m_file.get(), kLine, sizeof kLine - 1);
}

// The destructor leaves the journal on the disk, so this has to be called. `m_root` is borrowed
// and must still be open.
void ReplaceJournal::remove() {
    m_file.reset();
    (void)system::unlinkat(m_root, m_name.c_str(), 0);
}

// Take old inode 10 and new inode 20. With "exchanged" recorded, 20 at the name and 10 beside it
// means that 10 is unlinked. Without it, the same state is exchanged back and 20 is unlinked; 10
// at the name and 20 beside it only loses 20. Inodes that fit no case are left alone. The journal
// goes last, after each folder reached is flushed, so a recovery cut short can run again.
void recoverReplacement(int root, const std::string& name, int journal) {
    const Parsed parsed = parse(journal);
    for (const PendingPair& pair : parsed.pairs) {
        auto reached = openFolderBelow(root, pair.folderPath);
        if (!reached)
            continue;
        const int folder = reached.value().get();
        const auto stat = system::fstat(folder);
        if (!stat || stat.value().dev != pair.folderDev || stat.value().ino != pair.folderIno)
            continue; // not the folder the run wrote in: nothing there is ours to touch
        const std::uint64_t atName = inodeOf(folder, pair.name);
        const std::uint64_t atTemporary = inodeOf(folder, pair.temporary);
        const char* name = pair.name.c_str();
        const char* temporary = pair.temporary.c_str();
        if (parsed.exchanged) {
            // Finish: the old entry that waited beside the new one goes.
            if (pair.oldIno != 0 && atTemporary == pair.oldIno && atName == pair.newIno)
                (void)system::unlinkat(folder, temporary, 0);
        } else if (atName == pair.newIno && pair.newIno != 0) {
            // Undo an exchange that was made: the old entry gets its name back and the new one goes.
            if (pair.oldIno != 0 && atTemporary == pair.oldIno) {
                // The temporary name is looked at again after the exchange: it is unlinked only if
                // it now holds the new entry, so that the old one is not lost to a change in
                // between.
                if (system::renameat2(folder, temporary, folder, name, RENAME_EXCHANGE) &&
                    inodeOf(folder, pair.temporary) == pair.newIno)
                    (void)system::unlinkat(folder, temporary, 0);
            } else if (pair.oldIno == 0 && atTemporary == 0) {
                (void)system::unlinkat(folder, name, 0);
            }
        } else if (atTemporary == pair.newIno && pair.newIno != 0) {
            (void)system::unlinkat(folder, temporary, 0); // never exchanged
        }
        (void)system::fsync(folder);
    }
    (void)system::unlinkat(root, name.c_str(), 0);
    (void)system::fsync(root);
}

} // namespace platform::fs
