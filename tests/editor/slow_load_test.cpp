// A load that takes longer than a second, made slow by this program's own pread(), which the platform's
// reads reach before the C library's: for the one file under test each read takes a small part and
// waits. The load shows its progress, and Cancel leaves the text as it was.

#include "progress_watch.h"

#include "platform/text/rich_text_box.h"
#include "support/temp_dir.h"


#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::atomic<ino_t> g_slowInode{0};

ssize_t slowedRead(int fd, void* buffer, size_t size, off_t offset) {
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static const auto real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread"));
    struct stat st;
    if (g_slowInode.load() != 0 && ::fstat(fd, &st) == 0 && st.st_ino == g_slowInode.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        size = std::min<size_t>(size, 64 * 1024);
    }
    return real(fd, buffer, size, offset);
}

} // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    return slowedRead(fd, buffer, size, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
    return slowedRead(fd, buffer, size, offset);
}

namespace {

using testing_support::TempDir;

// 8 MiB at 64 KiB each 20 ms: some two and a half seconds.
TEST(SlowLoad, ProgressAfterASecondAndCancelKeepsTheTextOrTheLoadCompletes) {
    for (const bool cancel : {true, false}) {
        TempDir dir;
        const QString path = dir.createFile(QStringLiteral("slow.txt"), QByteArray(8 << 20, 'y'));
        struct stat st;
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
        g_slowInode = st.st_ino;

        platform::RichTextBox box;
        box.setText(QStringLiteral("kept"));
        box.show();
        const editor_tests::ProgressWatch watch(cancel);
        const platform::Result<void> loaded = box.LoadFile(path);
        g_slowInode = 0;

        EXPECT_TRUE(watch.heading().contains(QStringLiteral("slow.txt"))) << cancel;
        EXPECT_GE(watch.shownAfter(), std::chrono::milliseconds(900)) << cancel;
        if (cancel) {
            ASSERT_FALSE(loaded.ok());
            EXPECT_TRUE(loaded.error().isCancelled());
            EXPECT_EQ(box.Text(), QStringLiteral("kept"));
        } else {
            EXPECT_TRUE(loaded.ok());
            EXPECT_EQ(box.model().length(), std::uint64_t(8 << 20));
        }
    }
}

} // namespace
