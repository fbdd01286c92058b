#include "platform/fs/tree_removal.h"

#include "platform/fs/dir_reader.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/removal_checks.h"
#include "platform/fs/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::fs {

namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool mayWriteAnyway(const FileStat& folder) {
    const uid_t me = ::geteuid();
    return me == 0 || me == folder.uid;
}

Error readOnly(const QString& shown) { return refusal(EACCES, quoted(shown) + QStringLiteral(" is read-only")); }

Result<void> listInto(int dirFd, const FileStat& dirStat, dev_t volume, Force force, const QString& shown,
                      ProgressMeter& meter, FolderListing& listing) {
    listing.mode = dirStat.mode;
    if (!dirStat.ownerWritable() && force == Force::No)
        return readOnly(shown);
    // A read-only folder that we own is made writable just before its entries go (forced delete).
    if (dirStat.ownerWritable() || !mayWriteAnyway(dirStat))
        TRY_VOID(checkFolderAllowsRemoval(dirFd, dirStat, shown));
    if (meter.cancelRequested())
        return Error::cancelled();

    DirReader reader(dirFd);
    if (reader.openError())
        return systemFailure(reader.openError(), "reading", shown);
    while (const dirent* entry = reader.next()) {
        const std::string name = entry->d_name;
        FileStat stat;
        if (const int error = statAt(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, stat))
            return systemFailure(error, "reading", shownChild(shown, name));
        if (stat.dev != volume || stat.mountRoot)
            return refusal(EBUSY, QStringLiteral("a volume is mounted at ") + quoted(shownChild(shown, name)));
        TRY_VOID(checkEntryRemovable(dirStat, stat, shownChild(shown, name)));
        if (stat.isDir()) {
            UniqueFd child(::openat(dirFd, entry->d_name, kOpenFolder));
            if (!child.valid())
                return systemFailure(errno, "reading", shownChild(shown, name));
            FolderListing sub;
            sub.name = name;
            TRY_VOID(listInto(child.get(), stat, volume, force, shownChild(shown, name), meter, sub));
            listing.folders.push_back(std::move(sub));
        } else {
            if (force == Force::No && !stat.isLink() && !stat.ownerWritable())
                return readOnly(shownChild(shown, name));
            listing.entries.push_back(name);
        }
    }
    if (reader.readError())
        return systemFailure(reader.readError(), "reading", shown);
    return {};
}

} // namespace

Result<FolderListing> listForRemoval(int parentFd, const std::string& name, const FileStat& stat, Force force,
                                     const QString& shown, ProgressMeter& meter) {
    UniqueFd folder(::openat(parentFd, name.c_str(), kOpenFolder));
    if (!folder.valid())
        return systemFailure(errno, "reading", shown);
    FolderListing listing;
    listing.name = name;
    TRY_VOID(listInto(folder.get(), stat, stat.dev, force, shown, meter, listing));
    return listing;
}

Result<void> removeListed(int parentFd, const FolderListing& listing, const QString& shown, ProgressMeter& meter) {
    {
        UniqueFd folder(::openat(parentFd, listing.name.c_str(), kOpenFolder));
        if (!folder.valid())
            return systemFailure(errno, "deleting", shown);
        if (!(listing.mode & S_IWUSR))
            ::fchmod(folder.get(), (listing.mode & 07777) | S_IRWXU);
        for (const std::string& entry : listing.entries) {
            if (meter.cancelRequested())
                return Error::cancelled();
            if (::unlinkat(folder.get(), entry.c_str(), 0) != 0 && errno != ENOENT)
                return systemFailure(errno, "deleting", shownChild(shown, entry));
            meter.addItem();
        }
        for (const FolderListing& sub : listing.folders)
            TRY_VOID(removeListed(folder.get(), sub, shownChild(shown, sub.name), meter));
    }
    if (::unlinkat(parentFd, listing.name.c_str(), AT_REMOVEDIR) != 0)
        return systemFailure(errno, "deleting", shown);
    meter.addItem();
    return {};
}

void removeOwnTree(int parentFd, const std::string& name) {
    UniqueFd folder(::openat(parentFd, name.c_str(), kOpenFolder));
    if (!folder.valid()) {
        ::unlinkat(parentFd, name.c_str(), 0);
        return;
    }
    ::fchmod(folder.get(), S_IRWXU); // ours, and perhaps already given a read-only source's mode
    {
        DirReader reader(folder.get());
        while (const dirent* entry = reader.next()) {
            if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)
                removeOwnTree(folder.get(), entry->d_name);
            else
                ::unlinkat(folder.get(), entry->d_name, 0);
        }
    }
    folder.reset();
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

} // namespace platform::fs
