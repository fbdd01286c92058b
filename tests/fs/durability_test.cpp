// The rule of durability, seen in the calls the operations make: a file that replaces another is on
// the disk before the rename and its folder after it; a move across volumes has its copy on the disk
// (one syncfs) before the first source entry goes; a new copy is not flushed.

#include "call_log.h"
#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;

namespace {

using Calls = std::vector<std::string>;

// The outcome is checked with EXPECT rather than ASSERT, so a failed call still hands back its log
// for the caller's trace to print.
Calls callsOf(const std::function<platform::Result<void>()>& call) {
    callLogStart();
    const platform::Result<void> result = call();
    callLogStop();
    EXPECT_EQ(outcome(result), "ok");
    Calls calls;
    for (std::size_t i = 0; i < callLogCount(); ++i)
        calls.emplace_back(callLogEntry(i));
    return calls;
}

// Where the first call that starts with `prefix` stands, or -1.
long firstAt(const Calls& calls, const std::string& prefix) {
    // rfind with position 0 can match only at the start, so this is a starts-with test: "rename f"
    // would also match "rename foo".
    const auto found = std::find_if(calls.begin(), calls.end(),
                                    [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    return found == calls.end() ? -1 : static_cast<long>(found - calls.begin());
}

// Same prefix match and same -1 as firstAt, but searched from the end.
long lastAt(const Calls& calls, const std::string& prefix) {
    const auto found = std::find_if(calls.rbegin(), calls.rend(),
                                    [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    // Turns the reverse position into a forward index: with 5 calls and the match in the last one,
    // rend() - found is 5 and the result is 4.
    return found == calls.rend() ? -1 : static_cast<long>(calls.rend() - found - 1);
}

// Compares whole entries, not prefixes, so it finds only calls logged as exactly this text.
std::size_t countOf(const Calls& calls, const std::string& call) {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

std::string joined(const Calls& calls) {
    std::string text;
    for (const std::string& call : calls)
        text += call + "; ";
    return text;
}

} // namespace

// Both rows must show the same order: fdatasync of the new file, rename onto the old name, fsync
// of the folder. In the merge, src/same has an old counterpart and src/added has none, so a count
// of one fdatasync also shows that the added file was not flushed.
TEST(Durability, AReplacingCopyIsFlushedBeforeItsRenameAndItsFolderAfter) {
    Sandbox box;
    const std::string source = box.file("a/f", "new");
    box.file("b/f", "old");
    box.file("src/same", "new");
    box.file("src/added", "new");
    box.file("dst/src/same", "old");
    const struct {
        const char* label;
        const char* replaced; // the name the new file takes
        std::function<platform::Result<void>()> call;
    } rows[] = {
        {"a file over a file", "f",
         [&] { return FileSystemObject().CopyFile(q(source), q(box.path("b/")), Overwrite::Yes); }},
        {"a folder merged over a file", "same",
         [&] {
             // The destination is an existing folder, so the source lands inside it under its own
             // name, and dst/src/same is the file replaced.
             return FileSystemObject().CopyFolder(q(box.path("src")), q(box.path("dst")), Overwrite::Yes);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const Calls calls = callsOf(row.call);
        SCOPED_TRACE(joined(calls));
        const long rename = firstAt(calls, std::string("rename ") + row.replaced);
        // Stops here if the rename is missing: an index of -1 would make the comparisons below
        // meaningless.
        ASSERT_GE(rename, 0);
        EXPECT_EQ(countOf(calls, "fdatasync"), 1u) << "only the replacing file is flushed";
        // The count above rules out a missing fdatasync, whose -1 would otherwise pass as "before
        // the rename".
        EXPECT_LT(firstAt(calls, "fdatasync"), rename);
        // "fsync" is not a prefix of "fdatasync", so the file's own flush cannot satisfy this.
        // With no fsync at all, lastAt gives -1 and the check fails.
        EXPECT_GT(lastAt(calls, "fsync"), rename) << "the folder is flushed after the rename";
        EXPECT_EQ(firstAt(calls, "syncfs"), -1);
    }
    EXPECT_EQ(contentOf(box.path("b/f")), "new");
    EXPECT_EQ(contentOf(box.path("dst/src/same")), "new");
}

// Overwrite::Yes is passed although b starts empty, so it is the absence of anything to replace,
// not the option, that leaves out the flushes. The two calls create different names in b, f and
// src, so the second replaces nothing either.
TEST(Durability, ANewCopyIsLeftToTheSystem) {
    Sandbox box;
    const std::string source = box.file("a/f", "new");
    box.file("src/sub/g", "new");
    box.folder("b");
    for (const auto& call : std::vector<std::function<platform::Result<void>()>>{
             [&] { return FileSystemObject().CopyFile(q(source), q(box.path("b/")), Overwrite::Yes); },
             [&] {
                 return FileSystemObject().CopyFolder(q(box.path("src")), q(box.path("b")), Overwrite::Yes);
             }}) {
        const Calls calls = callsOf(call);
        EXPECT_EQ(firstAt(calls, "fdatasync"), -1) << joined(calls);
        EXPECT_EQ(firstAt(calls, "fsync"), -1) << joined(calls);
        EXPECT_EQ(firstAt(calls, "syncfs"), -1) << joined(calls);
    }
}

// A folder is flushed by one syncfs for the whole copy, a single file by its own fdatasync and its
// folder's fsync. In both cases the source may be unlinked only after that.
TEST(Durability, AMoveAcrossVolumesHasItsCopyOnDiskBeforeTheSourceGoes) {
    Sandbox box;
    OtherVolume other(box);
    if (other.folder().empty())
        GTEST_SKIP() << "no second volume here";
    // Five files, so that a flush for each would show up as a count of 5 instead of 1.
    for (int i = 0; i < 5; ++i)
        box.file("tree/sub/f" + std::to_string(i), "x");
    box.file("single", "x");

    const Calls folder =
        callsOf([&] { return FileSystemObject().MoveFolder(q(box.path("tree")), q(other.folder())); });
    SCOPED_TRACE(joined(folder));
    EXPECT_EQ(countOf(folder, "syncfs"), 1u) << "one flush of the volume, not one per file";
    EXPECT_EQ(firstAt(folder, "fdatasync"), -1);
    // Makes sure that source files were really unlinked under their own names before the order is
    // judged: a missing unlink would give -1.
    ASSERT_GE(firstAt(folder, "unlink f0"), 0);
    // Looks for the first unlink of any name, so no source entry at all may go before the flush.
    EXPECT_LT(firstAt(folder, "syncfs"), firstAt(folder, "unlink"));
    EXPECT_LT(lastAt(folder, "rename tree"), firstAt(folder, "syncfs")) << "the copy has its name by then";

    const Calls file =
        callsOf([&] { return FileSystemObject().MoveFile(q(box.path("single")), q(other.folder() + "/")); });
    SCOPED_TRACE(joined(file));
    // The unlink has to be present, as it is the upper bound of the check on fsync below.
    ASSERT_GE(firstAt(file, "unlink single"), 0);
    // The first rename is the one within the volume, which the other volume refuses.
    EXPECT_LT(firstAt(file, "fdatasync"), lastAt(file, "rename single"));
    // Together with the next check this places the last fsync between the final rename and the
    // unlink: with the rename at 4 and the unlink at 6, it has to be at 5.
    EXPECT_LT(lastAt(file, "fsync"), firstAt(file, "unlink single"));
    EXPECT_GT(lastAt(file, "fsync"), lastAt(file, "rename single"));
}
