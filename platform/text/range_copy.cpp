#include "platform/text/range_copy.h"

#include "platform/bridge/error_text.h"
#include "platform/fs/copy_data.h"
#include "platform/text/file_error.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>

namespace {
struct Texts { Q_DECLARE_TR_FUNCTIONS(TextFile) }; // the translator's context of this file's texts
} // namespace

namespace platform {

namespace {

// A kernel copy of a few tens of MiB a call: the disk starts on each while the next is asked for.
constexpr std::uint64_t kKernelStep = 64 * 1024 * 1024;

Error cutShort(const QString& path) {
    return errorFromText(EIO, Texts::tr("Cannot save \"%1\": the file the text was read from was cut short by "
                                        "another program meanwhile.")
                                  .arg(path));
}

} // namespace

Result<void> copyFileRange(int source, std::uint64_t offset, int out, std::uint64_t outOffset, std::uint64_t size,
                           const QString& path) {
    auto method = fs::CopyMethod::KernelCopy;
    for (std::uint64_t done = 0; done < size;) {
        const auto step = static_cast<std::size_t>(std::min(kKernelStep, size - done));
        auto copied = fs::copySome(method, source, static_cast<off_t>(offset + done), out,
                                   static_cast<off_t>(outOffset + done), step);
        if (!copied) {
            if (method != fs::CopyMethod::ReadWrite && fs::refusesCopyMethod(copied.error().code)) {
                method = fs::nextCopyMethod(method);
                continue;
            }
            return fileError("save", path, copied.error().code);
        }
        if (copied.value() == 0)
            return cutShort(path);
        done += copied.value();
    }
    return {};
}

} // namespace platform
