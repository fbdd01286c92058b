#include "platform/fs/tree_copy.h"

#include "platform/bridge/path_text.h"
#include "platform/fs/dir_reader.h"
#include "platform/fs/entry_attributes.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/process_umask.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/single_entry_copy.h"
#include "platform/fs/temporary_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace platform::fs {

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::pair<dev_t, std::uint64_t> identity(const FileStat& stat) {
    return {stat.dev, stat.ino};
}

} // namespace

struct TreeCopier::Level {
    int source;
    const FileStat& sourceStat;
    int target;
    bool targetExisted;     // a folder that was there before: its entries may clash with ours
    std::string relative;   // of this folder inside the copied one, "" at the top
    FolderListing* listing; // Move: the source listing of this folder
};

TreeCopier::TreeCopier(ProgressMeter& meter, CopyPurpose purpose, Overwrite overwrite, QString shownSource,
                       QString shownTarget)
    : m_meter(meter), m_purpose(purpose), m_overwrite(overwrite), m_shownSource(std::move(shownSource)),
      m_shownTarget(std::move(shownTarget)), m_umask(processUmask()), m_uid(::geteuid()),
      m_ownership(purpose == CopyPurpose::Move ? Ownership::keepSource() : Ownership::ours()) {}

TreeCopier::~TreeCopier() = default;

QString TreeCopier::shownSource(const std::string& relative) const {
    return relative.empty() ? m_shownSource : shownChild(m_shownSource, relative);
}

QString TreeCopier::shownTarget(const std::string& relative) const {
    return relative.empty() ? m_shownTarget : shownChild(m_shownTarget, relative);
}

std::string TreeCopier::targetRelative(const std::string& relative) const {
    return m_rootPrefix + relative;
}

Result<void> TreeCopier::copyAsNewFolder(int source, const FileStat& sourceStat, int targetParent,
                                         const std::string& name) {
    m_root.reset(::fcntl(targetParent, F_DUPFD_CLOEXEC, 0));
    if (!m_root.valid())
        return systemFailure(errno);
    m_rootPrefix = name + '/';
    m_sourceVolume = sourceStat.dev;
    m_sourceListing.mode = sourceStat.mode;
    if (m_purpose == CopyPurpose::Move)
        TRY_VOID(checkFolderAllowsRemoval(source, sourceStat, m_shownSource));

    if (::mkdirat(targetParent, name.c_str(), 0700) != 0)
        return systemFailure(errno, "creating", m_shownTarget);
    m_created.emplace_back(name, true);
    UniqueFd target(::openat(targetParent, name.c_str(), kOpenFolder));
    if (!target.valid())
        return systemFailure(errno, "creating", m_shownTarget);

    m_ancestors.push_back(identity(sourceStat));
    Level top{source, sourceStat, target.get(), false, {}, &m_sourceListing};
    TRY_VOID(copyChildren(top));
    return keepAttributes(target.get(), sourceStat, SetMode::Yes, m_shownTarget);
}

Result<void> TreeCopier::copyIntoFolder(int source, const FileStat& sourceStat, int target, const FileStat&) {
    m_root.reset(::fcntl(target, F_DUPFD_CLOEXEC, 0));
    if (!m_root.valid())
        return systemFailure(errno);
    m_rootPrefix.clear();
    m_sourceVolume = sourceStat.dev;
    m_ancestors.push_back(identity(sourceStat));
    Level top{source, sourceStat, target, true, {}, &m_sourceListing};
    return copyChildren(top);
}

Result<void> TreeCopier::copyChildren(Level& level) {
    DirReader reader(level.source);
    if (reader.openError())
        return systemFailure(reader.openError(), "reading", shownSource(level.relative));
    while (const dirent* entry = reader.next()) {
        if (m_meter.cancelRequested())
            return Error::cancelled();
        const std::string name = entry->d_name;
        unsigned char type = entry->d_type;
        FileStat stat;
        if (type == DT_UNKNOWN || (type != DT_DIR && type != DT_REG)) {
            if (const int error = statAt(level.source, entry->d_name, AT_SYMLINK_NOFOLLOW, stat))
                return systemFailure(error, "reading", shownSource(joined(level.relative, name)));
            type = S_ISDIR(stat.mode) ? DT_DIR : S_ISREG(stat.mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            TRY_VOID(copyFolder(level, name));
        else if (type == DT_REG)
            TRY_VOID(copyRegular(level, name));
        else
            TRY_VOID(copyLinkOrSpecial(level, name, stat));
        m_meter.addItem();
    }
    if (reader.readError())
        return systemFailure(reader.readError(), "reading", shownSource(level.relative));
    return {};
}

Result<void> TreeCopier::keepMoveable(Level& level, const FileStat& stat, const std::string& name) {
    if (m_purpose != CopyPurpose::Move)
        return {};
    const QString shown = shownSource(joined(level.relative, name));
    if (stat.dev != m_sourceVolume || stat.mountRoot)
        return refusal(EBUSY, QStringLiteral("a volume is mounted at ") + quoted(shown));
    return checkEntryRemovable(level.sourceStat, stat, m_uid, shown);
}

Result<void> TreeCopier::copyFolder(Level& level, const std::string& name) {
    const std::string relative = joined(level.relative, name);
    UniqueFd source(::openat(level.source, name.c_str(), kOpenFolder));
    if (!source.valid())
        return systemFailure(errno, "reading", shownSource(relative));
    FileStat stat;
    if (const int error = statFd(source.get(), stat))
        return systemFailure(error, "reading", shownSource(relative));
    if (std::find(m_ancestors.begin(), m_ancestors.end(), identity(stat)) != m_ancestors.end())
        return refusal(ELOOP, quoted(shownSource(relative)) +
                                  QStringLiteral(" leads back to a folder that holds it"));
    TRY_VOID(keepMoveable(level, stat, name));
    if (m_purpose == CopyPurpose::Move)
        TRY_VOID(checkFolderAllowsRemoval(source.get(), stat, shownSource(relative)));

    UniqueFd target;
    bool targetExisted = false;
    if (level.targetExisted) {
        FileStat existing;
        if (statAt(level.target, name.c_str(), AT_SYMLINK_NOFOLLOW, existing) == 0) {
            if (!existing.isDir())
                return refusal(EEXIST, quoted(shownTarget(relative)) + QStringLiteral(" is not a folder"));
            if (existing.sameFileAs(stat))
                return refusal(EINVAL,
                               quoted(shownTarget(relative)) + QStringLiteral(" is the folder being copied"));
            target.reset(::openat(level.target, name.c_str(), kOpenFolder));
            if (!target.valid())
                return systemFailure(errno, "opening", shownTarget(relative));
            targetExisted = true;
        }
    }
    if (!targetExisted) {
        // Made private until its contents are in; it gets the source's bits at the end.
        if (::mkdirat(level.target, name.c_str(), 0700) != 0)
            return systemFailure(errno, "creating", shownTarget(relative));
        if (level.targetExisted)
            m_created.emplace_back(targetRelative(relative), true);
        target.reset(::openat(level.target, name.c_str(), kOpenFolder));
        if (!target.valid())
            return systemFailure(errno, "creating", shownTarget(relative));
    }

    FolderListing* listing = nullptr;
    if (m_purpose == CopyPurpose::Move) {
        level.listing->folders.push_back(FolderListing{name, stat.mode, {}, {}});
        listing = &level.listing->folders.back();
    }
    m_ancestors.push_back(identity(stat));
    Level inner{source.get(), stat, target.get(), targetExisted, relative, listing};
    Result<void> copied = copyChildren(inner);
    m_ancestors.pop_back();
    TRY_VOID(std::move(copied));
    if (targetExisted)
        return {}; // a folder that was there keeps its own mode and times
    return keepAttributes(target.get(), stat, SetMode::Yes, shownTarget(relative));
}

Result<void> TreeCopier::copyRegular(Level& level, const std::string& name) {
    const std::string relative = joined(level.relative, name);
    UniqueFd in(
        ::openat(level.source, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.valid())
        return systemFailure(errno, "reading", shownSource(relative));
    FileStat stat;
    if (const int error = statFd(in.get(), stat))
        return systemFailure(error, "reading", shownSource(relative));
    if (!stat.isRegular())
        return copyLinkOrSpecial(level, name, stat); // replaced since the folder was read
    TRY_VOID(keepMoveable(level, stat, name));

    const bool hardLinked = m_purpose == CopyPurpose::Move && stat.nlink > 1;
    if (hardLinked) {
        const auto seen = m_linkedFiles.find(identity(stat));
        if (seen != m_linkedFiles.end()) {
            const std::string& first = seen->second;
            const int root = m_root.get();
            TRY(createEntry(level, name, stat, [&](int folder, const char* entry) {
                return ::linkat(root, first.c_str(), folder, entry, 0) == 0 ? 0 : errno;
            }));
            level.listing->entries.push_back(name);
            return {};
        }
    }

    const mode_t mode = stat.mode & kKeptModeBits;
    UniqueFd out;
    TRY(createEntry(level, name, stat, [&](int folder, const char* entry) {
        const int fd = ::openat(folder, entry, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0)
            return errno;
        out.reset(fd);
        return 0;
    }));
    CopyOutcome outcome;
    if (const int error = copyFileData(in.get(), stat, out.get(), m_method, m_meter, outcome))
        return systemFailure(error, "copying", shownSource(relative));
    if (outcome == CopyOutcome::Cancelled)
        return Error::cancelled();
    // The file was created with its mode; only bits the umask took need setting again.
    TRY_VOID(keepAttributes(out.get(), stat, (mode & m_umask) ? SetMode::Yes : SetMode::No,
                            shownTarget(relative)));
    if (::close(out.release()) != 0 && errno != EINTR)
        return systemFailure(errno, "writing", shownTarget(relative));

    if (hardLinked)
        m_linkedFiles.emplace(identity(stat), targetRelative(relative));
    if (level.listing)
        level.listing->entries.push_back(name);
    return {};
}

Result<void> TreeCopier::copyLinkOrSpecial(Level& level, const std::string& name, const FileStat& stat) {
    const std::string relative = joined(level.relative, name);
    TRY_VOID(keepMoveable(level, stat, name));
    std::string linkTarget;
    if (stat.isLink()) {
        if (const int error = readLink(level.source, name.c_str(), stat, linkTarget))
            return systemFailure(error, "reading", shownSource(relative));
    }
    const std::string created = TRY(createEntry(level, name, stat, [&](int folder, const char* entry) {
        return makeLike(folder, entry, stat, linkTarget);
    }));
    keepEntryAttributes(level.target, created.c_str(), stat, ownership());
    if (level.listing)
        level.listing->entries.push_back(name);
    return {};
}

template <class Create>
Result<std::string> TreeCopier::createEntry(Level& level, const std::string& name, const FileStat& stat,
                                            Create create) {
    const std::string relative = joined(level.relative, name);
    const int error = create(level.target, name.c_str());
    if (error == 0) {
        if (level.targetExisted)
            m_created.emplace_back(targetRelative(relative), false);
        return name;
    }
    if (error != EEXIST || !level.targetExisted)
        return systemFailure(error, "creating", shownTarget(relative));

    FileStat existing;
    if (const int statError = statAt(level.target, name.c_str(), AT_SYMLINK_NOFOLLOW, existing))
        return systemFailure(statError, "reading", shownTarget(relative));
    const QString shown = quoted(shownTarget(relative));
    if (existing.isDir())
        return refusal(EEXIST, shown + QStringLiteral(" is a folder"));
    if (m_overwrite == Overwrite::No)
        return refusal(EEXIST, shown + QStringLiteral(" is already there"));
    if (existing.sameFileAs(stat))
        return refusal(EINVAL, shown + QStringLiteral(" is the file being copied"));
    if (!existing.isLink() && !existing.ownerWritable())
        return refusal(EACCES, shown + QStringLiteral(" is read-only"));

    for (int attempt = 0;; ++attempt) {
        std::string temporary = temporaryName();
        const int tempError = create(level.target, temporary.c_str());
        if (tempError == 0) {
            m_replacements.push_back({targetRelative(level.relative), temporary, name});
            return temporary;
        }
        if (tempError != EEXIST || attempt == 100)
            return systemFailure(tempError, "creating a file beside", shownTarget(relative));
    }
}

Result<void> TreeCopier::keepAttributes(int fd, const FileStat& stat, SetMode setMode, const QString& shown) {
    if (const int error = platform::fs::keepAttributes(fd, stat, ownership(), setMode))
        return systemFailure(error, "setting the permissions and times of", shown);
    return {};
}

Result<void> TreeCopier::commit() {
    for (std::size_t i = 0; i < m_replacements.size(); ++i) {
        const Replacement& r = m_replacements[i];
        if (::renameat(m_root.get(), joined(r.folder, r.temporary).c_str(), m_root.get(),
                       joined(r.folder, r.name).c_str()) != 0) {
            Error failure = systemFailure(errno, "replacing", shownTarget(joined(r.folder, r.name)));
            // Those already renamed are in place; rollback() removes the temporary rest.
            m_replacements.erase(m_replacements.begin(), m_replacements.begin() + static_cast<long>(i));
            return failure;
        }
    }
    m_replacements.clear();
    m_created.clear();
    return {};
}

void TreeCopier::rollback() {
    if (!m_root.valid())
        return;
    for (const Replacement& r : m_replacements)
        ::unlinkat(m_root.get(), joined(r.folder, r.temporary).c_str(), 0);
    m_replacements.clear();
    for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
        if (it->second)
            removeOwnTree(m_root.get(), it->first);
        else
            ::unlinkat(m_root.get(), it->first.c_str(), 0);
    }
    m_created.clear();
}

FolderListing TreeCopier::takeSourceListing(const std::string& name) {
    m_sourceListing.name = name;
    return std::move(m_sourceListing);
}

} // namespace platform::fs
