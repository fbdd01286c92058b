// An overwriting folder copy puts its new files in place all or none: a failure while replacing them
// puts back every file already replaced, and the error says that nothing was.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"
#include "rename_hook.h"

#include <gtest/gtest.h>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Overwrite;

TEST(ReplaceFailure, AnOverwritingFolderCopyThatFailsPartWayPutsBackWhatItReplaced) {
    // The first, a middle and the last of the three replacements fails.
    for (const int failing : {1, 2, 3}) {
        SCOPED_TRACE(failing);
        Sandbox box;
        box.file("from/dst/a", "new a");
        box.file("from/dst/b", "new b");
        box.file("from/dst/sub/c", "new c");
        box.file("from/dst/sub/fresh", "new only");
        box.file("dst/a", "old a");
        box.file("dst/b", "old b", 0600);
        box.file("dst/sub/c", "old c");
        box.link("dst/sub/link", "a");
        const auto before = snapshot(box.root());
        failNthPutInPlace(failing, EIO);
        const auto result = FileSystemObject().CopyFolder(q(box.path("from/dst")), q(box.root()), Overwrite::Yes);
        failNthPutInPlace(0, 0);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code(), EIO);
        EXPECT_THAT(result.error().text(), HasSubstr("Input/output error (replacing \"" + box.path("dst/")));
        EXPECT_THAT(result.error().text(), HasSubstr("; nothing was replaced"));
        EXPECT_EQ(snapshot(box.root()), before);
    }
}
