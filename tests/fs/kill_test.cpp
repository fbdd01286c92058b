// A run killed part-way (the machine's power, a kill -9) leaves nothing that looks complete: what it was
// writing is under temporary names, known as its leftovers, which the next operation on that folder
// removes.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"

#include <gtest/gtest.h>


using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;

namespace {

bool isTemporary(const std::string& name) {
    return name.starts_with(".vostrel-") && name.ends_with(".part");
}

// The names in `folder`, those that are temporary counted apart.
std::pair<std::multiset<std::string>, int> namesAndTemporaries(const std::string& folder) {
    std::multiset<std::string> names;
    int temporaries = 0;
    for (const std::string& name : namesIn(folder))
        isTemporary(name) ? ++temporaries : (names.insert(name), 0);
    return {names, temporaries};
}

} // namespace

TEST(Killed, ACopyKilledPartWayLeavesOnlyTemporaryNamesWhichTheNextOperationRemoves) {
    Sandbox box;
    for (const char* name : {"a", "b", "c", "d"})
        box.file(std::string("src/tree/") + name, std::string(4096, *name));
    box.file("src/tree/sub/e", "e");
    box.file("old/tree/kept", "kept");
    box.file("single", std::string(1 << 20, 's'));
    box.folder("dst");

    // A new folder, a single file, a merge into a folder that is there.
    killedPartWay(2, [&](FileSystemObject& f) {
        (void)f.CopyFolder(q(box.path("src/tree")), q(box.path("dst/")), Overwrite::No);
    });
    EXPECT_EQ(namesAndTemporaries(box.path("dst")), (std::pair<std::multiset<std::string>, int>{{}, 1}));
    // The single file's run first removes what the folder's left, and writes its file without a name:
    // killed, it leaves nothing at all.
    killedPartWay(0, [&](FileSystemObject& f) {
        (void)f.CopyFile(q(box.path("single")), q(box.path("dst/")), Overwrite::No);
    });
    EXPECT_EQ(namesAndTemporaries(box.path("dst")), (std::pair<std::multiset<std::string>, int>{{}, 0}));
    killedPartWay(2, [&](FileSystemObject& f) {
        (void)f.CopyFolder(q(box.path("src/tree")), q(box.path("old/")), Overwrite::No);
    });
    auto [old, oldTemporaries] = namesAndTemporaries(box.path("old/tree"));
    EXPECT_EQ(old, (std::multiset<std::string>{"kept"}));
    EXPECT_GE(oldTemporaries, 1);

    // The next operation on each folder removes what the killed runs left, and only that.
    box.file("dst/.vostrel-notours", "theirs");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.CopyFile(q(box.path("single")), q(box.path("dst/")), Overwrite::No)), "ok");
    ASSERT_EQ(outcome(fso.CopyFolder(q(box.path("src/tree")), q(box.path("old/")), Overwrite::No)), "ok");
    EXPECT_EQ(namesIn(box.path("dst")), (std::multiset<std::string>{".vostrel-notours", "single"}));
    EXPECT_EQ(namesIn(box.path("old/tree")), (std::multiset<std::string>{"a", "b", "c", "d", "kept", "sub"}));
}
