// The byte copy from a source that cannot be read at an offset, as a file inside an archive reached
// through a FUSE folder is (pread fails there with ESPIPE, as on a pipe): read in order, all of it.

#include "platform/fs/copy_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace platform::fs;

TEST(CopyData, ASourceThatCannotSeekIsCopiedInOrder) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    std::string content(60000, '\0'); // less than the pipe holds, so it is all written before the copy
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i * 7 % 26);
    ASSERT_EQ(::write(pipe[1], content.data(), content.size()), ssize_t(content.size()));
    ::close(pipe[1]);
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);

    FileStat stat;
    stat.size = content.size();
    stat.blocks = (content.size() + 511) / 512; // not sparse
    for (CopyMethod start : {CopyMethod::KernelCopy, CopyMethod::ReadWrite}) {
        if (start == CopyMethod::ReadWrite) { // a second source, read by a copy that begins with read/write
            ASSERT_EQ(::pipe(pipe), 0);
            ASSERT_EQ(::write(pipe[1], content.data(), content.size()), ssize_t(content.size()));
            ::close(pipe[1]);
            ASSERT_EQ(::ftruncate(::fileno(out), 0), 0);
        }
        CopyMethod method = start;
        ProgressMeter meter(nullptr);
        auto copied = copyFileData(pipe[0], stat, ::fileno(out), method, Writeback::Lazy, meter);
        ::close(pipe[0]);
        ASSERT_TRUE(copied.ok()) << copied.error().code;
        EXPECT_EQ(copied.value(), CopyOutcome::Done);
        std::string back(content.size() + 1, '\0');
        EXPECT_EQ(::pread(::fileno(out), back.data(), back.size(), 0), ssize_t(content.size()));
        back.resize(content.size());
        EXPECT_EQ(back, content);
    }
    std::fclose(out);
}

// A stretch copied to another offset, as a save copies the unchanged parts of a file, lands where it
// is asked to by every way; one that starts at the source's end moves nothing.
TEST(CopyData, EachWayCopiesAStretchToAnotherOffset) {
    std::string content(300000, '\0'); // more than the read/write buffer holds
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i * 11 % 26);
    FILE* in = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(::pwrite(::fileno(in), content.data(), content.size(), 0), ssize_t(content.size()));

    for (CopyMethod method : {CopyMethod::Clone, CopyMethod::KernelCopy, CopyMethod::SendFile, CopyMethod::ReadWrite}) {
        SCOPED_TRACE(int(method));
        FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        const std::string lead(1000, '#');
        ASSERT_EQ(::pwrite(::fileno(out), lead.data(), lead.size(), 0), ssize_t(lead.size()));
        const off_t from = 12345;
        const std::size_t length = 280000;
        std::size_t done = 0;
        while (done < length) {
            auto moved = copySome(method, ::fileno(in), from + off_t(done), ::fileno(out), off_t(lead.size() + done),
                                  length - done);
            ASSERT_TRUE(moved.ok()) << moved.error().code;
            ASSERT_GT(moved.value(), 0u);
            done += moved.value();
        }
        std::string back(lead.size() + length + 1, '\0');
        ASSERT_EQ(::pread(::fileno(out), back.data(), back.size(), 0), ssize_t(lead.size() + length));
        EXPECT_EQ(back.substr(0, lead.size()), lead);
        EXPECT_TRUE(back.substr(lead.size(), length) == content.substr(std::size_t(from), length));

        auto atEnd = copySome(method, ::fileno(in), off_t(content.size()), ::fileno(out), 0, 100);
        ASSERT_TRUE(atEnd.ok());
        EXPECT_EQ(atEnd.value(), 0u);
        std::fclose(out);
    }
    std::fclose(in);
}
