// A document read from its file on demand, through a cache much smaller than the file: changes made to
// the file underneath, and a save that copies the unchanged stretches and then reads the file saved.
#include "file_load.h"

#include "platform/text/model/text_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace platform::text;
using model_tests::ScratchFile;

namespace {

// Lines of varied widths, some 1 MiB: many times the tiny cache and the blocks a thread holds on to.
std::string manyLines() {
    std::string s;
    for (int i = 0; s.size() < 1024 * 1024; ++i)
        s += "line " + std::to_string(i) + (i % 7 == 0 ? " caf\xc3\xa9 \xe2\x82\xac\r\n" : " plain\n");
    return s;
}

std::u16string whole(const TextModel& model) {
    return model.text(0, model.length());
}

std::string saved(const TextModel& model) {
    std::string out;
    EXPECT_TRUE(model.save([&](const char* bytes, std::size_t size) -> Result<void> {
                         out.append(bytes, size);
                         return {};
                     }).ok());
    return out;
}

void writeFile(const std::string& path, const std::string& bytes, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | flags, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

TEST(OnDemand, AChangeUnderneathIsNoticedAndNothingIsReadPastTheFilesEnd) {
    const std::string bytes = manyLines();
    const struct {
        const char* name;
        std::function<void(const std::string& path)> change;
        FileChange seen;
        bool textKept; // what was loaded still reads back exactly
    } cases[] = {
        {"appended", [](const std::string& p) { writeFile(p, "appended\n", O_APPEND); }, FileChange::Grown, true},
        {"replaced by a rename",
         [&](const std::string& p) {
             writeFile(p + ".new", "another file", O_CREAT | O_TRUNC);
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         FileChange::Replaced, true},
        {"cut short", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 1000), 0); }, FileChange::Rewritten,
         false},
        {"rewritten in place", [&](const std::string& p) { writeFile(p, std::string(bytes.size(), 'z'), 0); },
         FileChange::Rewritten, false},
    };
    for (const auto& c : cases) {
        const ScratchFile file(bytes);
        TextModel model;
        model_tests::loadOnDemand(model, file);
        const std::u16string loaded = whole(model);
        model.replace(10, 10, u"typed", EditKind::Typing, {}); // an edit over the file, before the change
        c.change(file.path());
        ASSERT_FALSE(HasFatalFailure()) << c.name;
        const std::u16string after = whole(model); // every block read again, the cache being tiny
        EXPECT_EQ(model.original()->change(), c.seen) << c.name;
        EXPECT_LE(after.size(), model.byteSize()) << c.name << ": never more than a unit a byte";
        if (c.textKept) {
            EXPECT_TRUE(after.substr(0, 10) + after.substr(15) == loaded) << c.name;
        } else if (std::string(c.name) == "cut short") {
            EXPECT_EQ(after.back(), u'\0') << "past the new end the file reads as zeros";
        }
    }
}

TEST(OnDemand, ASaveCopiesTheUnchangedStretchesAndTheSavedFileIsReadAfter) {
    const std::string bytes = manyLines();
    const ScratchFile file(bytes);
    TextModel model;
    model_tests::loadOnDemand(model, file);
    const std::u16string loaded = whole(model);
    // A word typed in the middle, and a stretch across several blocks deleted.
    model.replace(loaded.size() / 2, loaded.size() / 2, u"typed\n", EditKind::Typing, {});
    model.replace(1000, 150 * 1000, u"", EditKind::Other, {});
    const std::string expected = saved(model); // through the cache, a piece at a time

    std::string out;
    std::uint64_t copied = 0;
    const int source = model.original()->descriptor();
    ASSERT_TRUE(model.save(
                         [&](const char* b, std::size_t size) -> Result<void> {
                             out.append(b, size);
                             return {};
                         },
                         [&](std::uint64_t offset, std::uint64_t size) -> Result<void> {
                             std::string part(size, '\0');
                             EXPECT_EQ(::pread(source, part.data(), size, off_t(offset)), ssize_t(size));
                             out += part;
                             copied += size;
                             return {};
                         })
                    .ok());
    EXPECT_EQ(out, expected);
    EXPECT_GE(copied, out.size() - 16) << "all but the typed bytes copied from file to file";

    // The document then reads the saved file; undo still has the deleted stretch, though the file it
    // came from is gone.
    const ScratchFile savedFile(out);
    const int fd = ::open(savedFile.path().c_str(), O_RDONLY);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    const std::u16string edited = whole(model);
    model.rebase(OriginalBytes::onDemand(fd, savedFile.path(), identityOf(info), model_tests::kTinyCache));
    ASSERT_EQ(::truncate(file.path().c_str(), 0), 0);
    EXPECT_TRUE(whole(model) == edited);
    EXPECT_EQ(saved(model), out);
    ASSERT_TRUE(model.undo() && model.undo());
    EXPECT_TRUE(whole(model) == loaded);
    EXPECT_EQ(model.original()->change(), FileChange::None);
}

} // namespace
