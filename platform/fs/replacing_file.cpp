#include "platform/fs/replacing_file.h"

#include "platform/fs/temporary_name.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace platform::fs {

namespace {

// The folder part of a relative name, with its separator: "a/b/c" -> "a/b/", "c" -> "".
std::string folderPartOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

constexpr int kMostNameClashes = 100;

} // namespace

SystemResult<ReplacingFile> ReplacingFile::create(int folder, std::string name, mode_t mode) {
    UniqueFd file;
    ReplacingFile made =
        TRY(createEntry(folder, std::move(name), [&](int at, const char* temporary) -> SystemResult<void> {
            file = TRY(system::openat(at, temporary, O_WRONLY | O_CREAT | O_EXCL, mode));
            return {};
        }));
    made.m_file = std::move(file);
    made.m_contentFlushed = false;
    return made;
}

SystemResult<ReplacingFile> ReplacingFile::createEntry(int folder, std::string name, const Make& make) {
    const std::string prefix = folderPartOf(name);
    for (int attempt = 0;; ++attempt) {
        std::string temporary = prefix + fs::temporaryName();
        auto made = make(folder, temporary.c_str());
        if (made.ok()) {
            ReplacingFile entry(folder, std::move(name), std::move(temporary), UniqueFd());
            entry.m_contentFlushed = true;
            return entry;
        }
        // Another process's entry of that name: rare, and settled by trying the next name.
        if (made.error().code != EEXIST || attempt == kMostNameClashes)
            return made.releaseError();
    }
}

ReplacingFile::ReplacingFile(int folder, std::string name, std::string temporary, UniqueFd file)
    : m_folder(folder), m_name(std::move(name)), m_temporary(std::move(temporary)), m_file(std::move(file)),
      m_pending(true) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : m_folder(other.m_folder), m_name(std::move(other.m_name)), m_temporary(std::move(other.m_temporary)),
      m_file(std::move(other.m_file)), m_failure(other.m_failure), m_contentFlushed(other.m_contentFlushed),
      m_pending(std::exchange(other.m_pending, false)) {}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
    if (this != &other) {
        cancel();
        m_folder = other.m_folder;
        m_name = std::move(other.m_name);
        m_temporary = std::move(other.m_temporary);
        m_file = std::move(other.m_file);
        m_failure = other.m_failure;
        m_contentFlushed = other.m_contentFlushed;
        m_pending = std::exchange(other.m_pending, false);
    }
    return *this;
}

ReplacingFile::~ReplacingFile() {
    cancel();
}

SystemResult<void> ReplacingFile::write(const void* data, std::size_t size) {
    if (m_failure)
        return *m_failure;
    if (!m_file.valid())
        return SystemError{EBADF, "write"};
    if (auto written = system::writeAll(m_file.get(), data, size); !written) {
        fail(written.error());
        return *m_failure;
    }
    return {};
}

void ReplacingFile::fail(SystemError error) {
    if (!m_failure)
        m_failure = error;
}

SystemResult<void> ReplacingFile::finish(Durability durability) {
    if (m_failure)
        return *m_failure;
    if (!m_file.valid())
        return {};
    if (durability == Durability::Flushed) {
        if (auto flushed = system::fdatasync(m_file.get()); !flushed) {
            fail(flushed.error());
            return *m_failure;
        }
        m_contentFlushed = true;
    }
    if (auto closed = system::close(m_file); !closed) {
        fail(closed.error());
        return *m_failure;
    }
    return {};
}

SystemResult<void> ReplacingFile::commit(Replace replace, Durability durability) {
    if (!m_pending)
        return SystemError{ENOENT, "renameat2"};
    if (durability == Durability::Flushed && !m_file.valid() && !m_contentFlushed && !m_failure) {
        // Finished earlier without a flush: flush it now through a descriptor of its own.
        auto reopened = system::openat(m_folder, m_temporary.c_str(), O_RDONLY);
        if (!reopened)
            fail(reopened.error());
        else if (auto flushed = system::fdatasync(reopened.value().get()); !flushed)
            fail(flushed.error());
        else
            m_contentFlushed = true;
    }
    auto outcome = finish(durability);
    if (outcome.ok())
        outcome = replace == Replace::Yes
                      ? system::renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str())
                      : renameNoReplace(m_folder, m_temporary.c_str(), m_folder, m_name.c_str());
    if (!outcome.ok()) {
        cancel();
        return outcome;
    }
    m_pending = false;
    if (durability == Durability::Flushed)
        return flushFolderOf(m_folder, m_name);
    return {};
}

void ReplacingFile::cancel() {
    m_file.reset();
    if (std::exchange(m_pending, false))
        (void)system::unlinkat(m_folder, m_temporary.c_str(), 0);
}

SystemResult<void> renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    auto renamed = system::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
    if (renamed.ok() || (renamed.error().code != EINVAL && renamed.error().code != ENOSYS &&
                         renamed.error().code != EOPNOTSUPP))
        return renamed;
    // A file system without the flag: check, then rename (the window between the two is the best such
    // a file system allows).
    if (system::fstatat(toFolder, to, AT_SYMLINK_NOFOLLOW).ok())
        return SystemError{EEXIST, "renameat"};
    return system::renameat(fromFolder, from, toFolder, to);
}

SystemResult<void> flushFolderOf(int folder, const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return system::fsync(folder);
    UniqueFd opened = TRY(system::openat(folder, name.substr(0, slash + 1).c_str(), O_RDONLY | O_DIRECTORY));
    return system::fsync(opened.get());
}

} // namespace platform::fs
