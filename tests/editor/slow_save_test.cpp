// A save that takes longer than a second, made slow by this program's own copy_file_range(), which the
// platform's copies reach before the C library's: each copy out of the file under test waits. The save
// shows its progress; Cancel leaves the old file as it was and no partial file behind, and a save let
// run writes the text.

#include "progress_watch.h"

#include "platform/text/rich_text_box.h"
#include "support/temp_dir.h"

#include <QDir>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::atomic<ino_t> g_slowInode{0};

} // namespace

extern "C" ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t size,
                                   unsigned int flags) {
    using Copy = ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned int);
    static const auto real = reinterpret_cast<Copy>(dlsym(RTLD_NEXT, "copy_file_range"));
    struct stat st;
    if (g_slowInode.load() != 0 && ::fstat(in, &st) == 0 && st.st_ino == g_slowInode.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return real(in, inOffset, out, outOffset, size, flags);
}

namespace {

using testing_support::TempDir;

// 40 MiB, above what is read whole: copied from the file in some five steps of 300 ms.
TEST(SlowSave, ProgressAfterASecondAndCancelKeepsTheOldFileOrTheSaveCompletes) {
    const QByteArray old(40 << 20, 'y');
    for (const bool cancel : {true, false}) {
        TempDir dir;
        const QString path = dir.createFile(QStringLiteral("slow.txt"), old);
        platform::RichTextBox box;
        ASSERT_TRUE(box.LoadFile(path).ok());
        ASSERT_TRUE(box.model().original()->onDemand());
        box.setSelText(QStringLiteral("typed "));
        box.show();
        struct stat st;
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
        g_slowInode = st.st_ino;

        const editor_tests::ProgressWatch watch(cancel);
        const platform::Result<void> saved = box.SaveFile(path);
        g_slowInode = 0;

        EXPECT_TRUE(watch.heading().contains(QStringLiteral("slow.txt"))) << cancel;
        EXPECT_GE(watch.shownAfter(), std::chrono::milliseconds(900)) << cancel;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("slow.txt")})
            << cancel << ": no partial file left";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (cancel) {
            ASSERT_FALSE(saved.ok());
            EXPECT_TRUE(saved.error().isCancelled());
            EXPECT_TRUE(file.readAll() == old);
            EXPECT_TRUE(box.model().text(0, 6) == u"typed ") << "the text stays as it was";
        } else {
            EXPECT_TRUE(saved.ok());
            EXPECT_TRUE(file.readAll() == "typed " + old);
        }
    }
}

} // namespace
