#include "platform/fs/copy_data.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace platform::fs {

namespace {

// Progress is reported and cancellation polled after each chunk of this size.
constexpr std::uint64_t kChunk = 8u << 20;
constexpr std::size_t kBufferSize = 256u << 10;

// The same by reading `in` in order, for a source that cannot be read at an offset (a file inside an
// archive or another stream, reached through a FUSE folder, refuses pread with ESPIPE): its position is
// `offset` when this is called, since every way tried before moves nothing or moves it along.
SystemResult<std::size_t> streamSome(int in, int out, off_t offset, std::size_t length) {
    thread_local std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    const std::size_t want = length < kBufferSize ? length : kBufferSize;
    const std::size_t got = TRY(system::read(in, buffer.get(), want));
    for (std::size_t written = 0; written < got;)
        written += TRY(system::pwrite(out, buffer.get() + written, got - written, offset + static_cast<off_t>(written)));
    return got;
}

// Copies [offset, offset + length) or up to the end of the file, whichever comes first.
SystemResult<CopyOutcome> copyRange(int in, int out, std::uint64_t offset, std::uint64_t length,
                                    CopyMethod& method, Writeback writeback, ProgressMeter& meter) {
    std::uint64_t done = 0;
    std::uint64_t sinceReport = 0;
    bool anyMoved = false;
    bool inOrder = false; // for this file only: the next one may well be seekable
    while (done < length) {
        const std::uint64_t rest = length - done;
        const std::size_t want = rest < kChunk ? rest : kChunk;
        const off_t at = static_cast<off_t>(offset + done);
        auto moved = inOrder ? streamSome(in, out, at, want) : copySome(method, in, at, out, at, want);
        if (!moved) {
            if (!anyMoved && !inOrder && offset == 0 && moved.error().code == ESPIPE) {
                inOrder = true;
                continue;
            }
            // A way the file systems refuse fails before it moves anything; step down and retry.
            if (!anyMoved && method != CopyMethod::ReadWrite && refusesCopyMethod(moved.error().code)) {
                method = nextCopyMethod(method);
                continue;
            }
            return moved.releaseError();
        }
        const std::size_t n = moved.value();
        if (n == 0)
            break; // the file shrank while we copied it; what is there is copied
        anyMoved = true;
        if (writeback == Writeback::Early)
            (void)system::sync_file_range(out, static_cast<off_t>(offset + done), static_cast<off_t>(n),
                                          SYNC_FILE_RANGE_WRITE);
        done += n;
        sinceReport += n;
        if (sinceReport >= kChunk || done == length) {
            meter.addBytes(sinceReport);
            sinceReport = 0;
            if (done < length && meter.cancelRequested())
                return CopyOutcome::Cancelled;
        }
    }
    if (sinceReport)
        meter.addBytes(sinceReport);
    return CopyOutcome::Done;
}

} // namespace

bool refusesCopyMethod(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
           error == ETXTBSY || error == EPERM;
}

CopyMethod nextCopyMethod(CopyMethod method) {
    switch (method) {
    case CopyMethod::Clone:
        return CopyMethod::KernelCopy;
    case CopyMethod::KernelCopy:
        return CopyMethod::SendFile;
    case CopyMethod::SendFile:
    case CopyMethod::ReadWrite:
        break;
    }
    return CopyMethod::ReadWrite;
}

SystemResult<std::size_t> copySome(CopyMethod method, int in, off_t inOffset, int out, off_t outOffset,
                                   std::size_t length) {
    switch (method) {
    case CopyMethod::Clone:
    case CopyMethod::KernelCopy:
        return system::copy_file_range(in, inOffset, out, outOffset, length);
    case CopyMethod::SendFile:
        (void)TRY(system::lseek(out, outOffset, SEEK_SET));
        return system::sendfile(out, in, inOffset, length);
    case CopyMethod::ReadWrite: {
        thread_local std::unique_ptr<char[]> buffer(new char[kBufferSize]);
        const std::size_t want = length < kBufferSize ? length : kBufferSize;
        const std::size_t got = TRY(system::pread(in, buffer.get(), want, inOffset));
        for (std::size_t written = 0; written < got;)
            written += TRY(system::pwrite(out, buffer.get() + written, got - written,
                                          outOffset + static_cast<off_t>(written)));
        return got;
    }
    }
    return SystemError{EINVAL, "copy"};
}

SystemResult<CopyOutcome> copyFileData(int in, const FileStat& source, int out, CopyMethod& method,
                                       Writeback writeback, ProgressMeter& meter) {
    if (method == CopyMethod::Clone && source.size > 0) {
        // One call shares every block, holes included; a file system that cannot is asked once.
        if (::ioctl(out, FICLONE, in) == 0) {
            meter.addBytes(source.size);
            return CopyOutcome::Done;
        }
        if (!refusesCopyMethod(errno))
            return SystemError{errno, "ioctl"};
        method = CopyMethod::KernelCopy;
    }
    if (source.size == 0) {
        // Some files (those of /proc, for one) report no size but have content: read to the end.
        CopyMethod readWrite = CopyMethod::ReadWrite;
        return copyRange(in, out, 0, UINT64_MAX, readWrite, writeback, meter);
    }
    const bool sparse = source.blocks * 512 < source.size;
    if (source.size >= kChunk)
        ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL); // a larger read-ahead for what is not cached
    if (!sparse)
        return copyRange(in, out, 0, source.size, method, writeback, meter);

    // Copy only the data extents, then give the copy the source's length; the rest reads as zeros.
    off_t position = 0;
    const off_t size = static_cast<off_t>(source.size);
    while (position < size) {
        auto data = system::lseek(in, position, SEEK_DATA);
        if (!data) {
            if (data.error().code == ENXIO)
                break;                                                           // only a hole remains
            return copyRange(in, out, 0, source.size, method, writeback, meter); // no hole support
        }
        auto hole = system::lseek(in, data.value(), SEEK_HOLE);
        const off_t end = hole ? hole.value() : size;
        if (TRY(copyRange(in, out, static_cast<std::uint64_t>(data.value()),
                          static_cast<std::uint64_t>(end - data.value()), method, writeback, meter)) ==
            CopyOutcome::Cancelled)
            return CopyOutcome::Cancelled;
        position = end;
    }
    TRY_VOID(system::ftruncate(out, size));
    return CopyOutcome::Done;
}

} // namespace platform::fs
