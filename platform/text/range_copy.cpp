#include "platform/text/range_copy.h"

#include "platform/bridge/error_text.h"
#include "platform/fs/system.h"
#include "platform/text/file_error.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(TextFile) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// A kernel copy of a few tens of MiB a call: the disk starts on each while the next is asked for.
constexpr std::uint64_t kKernelStep = 64 * 1024 * 1024;
constexpr std::size_t kBuffer = 1024 * 1024;

Error cutShort(const QString& path) {
    return errorFromText(EIO, Texts::tr("Cannot save \"%1\": the file the text was read from was cut short by "
                                        "another program meanwhile.")
                                  .arg(path));
}

// The file systems cannot copy between these two files in the kernel; read and write will do.
bool kernelRefused(int code) {
    return code == EXDEV || code == EINVAL || code == ENOSYS || code == EOPNOTSUPP || code == EBADF ||
           code == EPERM || code == ETXTBSY;
}

Result<void> readAndWrite(int source, std::uint64_t offset, int out, std::uint64_t outOffset, std::uint64_t size,
                          const QString& path) {
    const std::unique_ptr<char[]> buffer(new char[kBuffer]);
    for (std::uint64_t done = 0; done < size;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBuffer, size - done));
        auto got = fs::system::pread(source, buffer.get(), wanted, static_cast<off_t>(offset + done));
        if (!got)
            return fileError("save", path, got.error().code);
        if (got.value() == 0)
            return cutShort(path);
        for (std::size_t put = 0; put < got.value();) {
            auto wrote = fs::system::pwrite(out, buffer.get() + put, got.value() - put,
                                            static_cast<off_t>(outOffset + done + put));
            if (!wrote)
                return fileError("save", path, wrote.error().code);
            put += wrote.value();
        }
        done += got.value();
    }
    return {};
}

} // namespace

Result<void> copyFileRange(int source, std::uint64_t offset, int out, std::uint64_t outOffset, std::uint64_t size,
                           const QString& path) {
    for (std::uint64_t done = 0; done < size;) {
        const auto step = static_cast<std::size_t>(std::min(kKernelStep, size - done));
        auto copied = fs::system::copy_file_range(source, static_cast<off_t>(offset + done), out,
                                                  static_cast<off_t>(outOffset + done), step);
        if (!copied) {
            if (kernelRefused(copied.error().code))
                return readAndWrite(source, offset + done, out, outOffset + done, size - done, path);
            return fileError("save", path, copied.error().code);
        }
        if (copied.value() == 0)
            return cutShort(path);
        done += copied.value();
    }
    return {};
}

} // namespace platform
