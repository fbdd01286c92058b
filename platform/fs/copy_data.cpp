#include "platform/fs/copy_data.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace platform::fs {

namespace {

// Progress is reported and cancellation polled after each chunk of this size.
constexpr std::uint64_t kChunk = 8u << 20;
constexpr std::size_t kBufferSize = 256u << 10;

bool refusesWay(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF ||
           error == ETXTBSY || error == EPERM;
}

// Moves up to `length` bytes from `in` at `offset` to `out` at the same offset with the given way.
// Returns the number moved (0 at end of file) or -errno.
ssize_t moveSome(CopyMethod method, int in, int out, off_t offset, std::size_t length) {
    switch (method) {
    case CopyMethod::KernelCopy: {
        loff_t inOffset = offset, outOffset = offset;
        const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, length, 0);
        return n < 0 ? -errno : n;
    }
    case CopyMethod::SendFile: {
        if (::lseek(out, offset, SEEK_SET) < 0)
            return -errno;
        off_t inOffset = offset;
        const ssize_t n = ::sendfile(out, in, &inOffset, length);
        return n < 0 ? -errno : n;
    }
    case CopyMethod::ReadWrite: {
        thread_local std::unique_ptr<char[]> buffer(new char[kBufferSize]);
        const std::size_t want = length < kBufferSize ? length : kBufferSize;
        ssize_t got;
        do
            got = ::pread(in, buffer.get(), want, offset);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return got < 0 ? -errno : 0;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::pwrite(out, buffer.get() + written, got - written, offset + written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -errno;
            written += n;
        }
        return got;
    }
    }
    return -EINVAL;
}

// Copies [offset, offset + length) or up to the end of the file, whichever comes first.
int copyRange(int in, int out, std::uint64_t offset, std::uint64_t length, CopyMethod& method,
              ProgressMeter& meter, CopyOutcome& outcome) {
    std::uint64_t done = 0;
    std::uint64_t sinceReport = 0;
    bool anyMoved = false;
    while (done < length) {
        const std::uint64_t rest = length - done;
        const std::size_t want = rest < kChunk ? rest : kChunk;
        const ssize_t n = moveSome(method, in, out, static_cast<off_t>(offset + done), want);
        if (n == -EINTR)
            continue;
        if (n < 0) {
            // A way the file systems refuse fails before it moves anything; step down and retry.
            if (!anyMoved && method != CopyMethod::ReadWrite && refusesWay(static_cast<int>(-n))) {
                method = method == CopyMethod::KernelCopy ? CopyMethod::SendFile : CopyMethod::ReadWrite;
                continue;
            }
            return static_cast<int>(-n);
        }
        if (n == 0)
            break; // the file shrank while we copied it; what is there is copied
        anyMoved = true;
        done += static_cast<std::uint64_t>(n);
        sinceReport += static_cast<std::uint64_t>(n);
        if (sinceReport >= kChunk || done == length) {
            meter.addBytes(sinceReport);
            sinceReport = 0;
            if (done < length && meter.cancelRequested()) {
                outcome = CopyOutcome::Cancelled;
                return 0;
            }
        }
    }
    if (sinceReport)
        meter.addBytes(sinceReport);
    return 0;
}

} // namespace

int copyFileData(int in, const FileStat& source, int out, CopyMethod& method, ProgressMeter& meter,
                 CopyOutcome& outcome) {
    outcome = CopyOutcome::Done;
    if (source.size == 0) {
        // Some files (those of /proc, for one) report no size but have content: read to the end.
        CopyMethod readWrite = CopyMethod::ReadWrite;
        return copyRange(in, out, 0, UINT64_MAX, readWrite, meter, outcome);
    }
    const bool sparse = source.blocks * 512 < source.size;
    if (source.size >= kChunk)
        ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL); // a larger read-ahead for what is not cached
    if (!sparse)
        return copyRange(in, out, 0, source.size, method, meter, outcome);

    // Copy only the data extents, then give the copy the source's length; the rest reads as zeros.
    off_t position = 0;
    const off_t size = static_cast<off_t>(source.size);
    while (position < size) {
        const off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;                                                         // only a hole remains
            return copyRange(in, out, 0, source.size, method, meter, outcome); // no hole support
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            hole = size;
        if (const int error = copyRange(in, out, static_cast<std::uint64_t>(data),
                                        static_cast<std::uint64_t>(hole - data), method, meter, outcome))
            return error;
        if (outcome == CopyOutcome::Cancelled)
            return 0;
        position = hole;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

} // namespace platform::fs
