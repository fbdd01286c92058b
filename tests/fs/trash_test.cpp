// TrashFile and TrashFolder: the entry goes to the desktop's Trash as the freedesktop.org layout has
// it, so that another trash client lists it with its original place and puts it back byte for byte;
// another volume's own trash; and a delete as before where no trash can be used.

#include "fs_fixture.h"
#include "platform/fs/file_system_object.h"
#include "platform/fs/trash.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace fs_test;
using platform::fs::FileSystemObject;
using platform::fs::Force;
using platform::fs::percentEncoded;

namespace {

// What a command printed on its standard output.
std::string outputOf(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

bool haveTrashCli() {
    return std::system("command -v trash-list >/dev/null && command -v trash-restore >/dev/null") == 0;
}

// Whether `text` has the shape of `pattern`, where '9' stands for any digit.
bool hasShape(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    }
    return true;
}

// The record's text as every desktop's trash reads it, with any date.
void expectRecord(const std::string& record, const std::string& encodedPath) {
    const std::string head = "[Trash Info]\nPath=" + encodedPath + "\n";
    ASSERT_EQ(record.substr(0, head.size()), head);
    EXPECT_TRUE(hasShape(record.substr(head.size()), "DeletionDate=9999-99-99T99:99:99\n")) << record;
}

} // namespace

// Each test has a data folder, and so a home trash, of its own in its sandbox.
class Trash : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_previousData = previous ? previous : "";
        ::setenv("XDG_DATA_HOME", box.path("data").c_str(), 1);
    }
    void TearDown() override { ::setenv("XDG_DATA_HOME", m_previousData.c_str(), 1); }
    std::string homeTrash(const std::string& relative) const { return box.path("data/Trash/" + relative); }

    Sandbox box;

private:
    std::string m_previousData;
};

TEST_F(Trash, AnotherTrashClientListsWhatWasTrashedAndPutsItBackByteForByte) {
    if (!haveTrashCli())
        GTEST_SKIP() << "trash-cli is not installed";
    box.file("work/plain.txt", "plain");
    box.file("work/with space and %.txt", std::string("odd\0bytes", 9));
    box.file("work/tree/sub/deep.txt", "deep", 0600);
    box.file("work/tree/top.txt", "top");
    box.link("work/tree/sub/up", "../top.txt");
    box.link("work/linked", "tree");
    const auto before = snapshot(box.path("work"));

    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.TrashFile(q(box.path("work/plain.txt")), Force::No)), "ok");
    ASSERT_EQ(outcome(fso.TrashFile(q(box.path("work/with space and %.txt")), Force::No)), "ok");
    ASSERT_EQ(outcome(fso.TrashFolder(q(box.path("work/linked")), Force::No)), "ok"); // the link alone
    ASSERT_EQ(outcome(fso.TrashFolder(q(box.path("work/tree") + "/"), Force::No)), "ok"); // as a pane names it
    EXPECT_TRUE(namesIn(box.path("work")).empty());
    EXPECT_EQ(namesIn(homeTrash("files")),
              (std::multiset<std::string>{"linked", "plain.txt", "tree", "with space and %.txt"}));
    expectRecord(contentOf(homeTrash("info/with space and %.txt.trashinfo")),
                 box.path("work/with%20space%20and%20%25.txt"));
    // The folder's size: the bytes of its files and links (the link holds "../top.txt").
    const std::string sizes = contentOf(homeTrash("directorysizes"));
    EXPECT_TRUE(hasShape(sizes, "17 " + std::string(sizes.size() - 9, '9') + " tree\n")) << sizes;

    const std::string listed = outputOf("trash-list");
    for (const char* name : {"plain.txt", "with space and %.txt", "linked", "tree"})
        EXPECT_NE(listed.find(' ' + box.path(std::string("work/") + name) + '\n'), std::string::npos)
            << name << " in:\n" << listed;
    for (const char* name : {"plain.txt", "with space and %.txt", "linked", "tree"})
        outputOf("cd '" + box.path("work") + "' && echo 0 | trash-restore '" + box.path(std::string("work/") + name) +
                 "' 2>&1");
    EXPECT_EQ(snapshot(box.path("work")), before);
    EXPECT_TRUE(namesIn(homeTrash("files")).empty());
}

// Entries of one name keep theirs in the trash as far as they can; each has its own record, and a
// name that is not UTF-8 is recorded byte for byte.
TEST_F(Trash, EntriesOfOneNameAndNamesThatAreNotUtf8EachKeepTheirRecord) {
    box.file("one/same", "first");
    box.file("two/same", "second");
    box.file("three/caf\xe9", "latin-1");
    FileSystemObject fso;
    for (const char* path : {"one/same", "two/same", "three/caf\xe9"})
        ASSERT_EQ(outcome(fso.TrashFile(q(box.path(path)), Force::No)), "ok") << path;
    EXPECT_EQ(contentOf(homeTrash("files/same")), "first");
    EXPECT_EQ(contentOf(homeTrash("files/same.2")), "second");
    expectRecord(contentOf(homeTrash("info/same.2.trashinfo")), box.path("two/same"));
    expectRecord(contentOf(homeTrash("info/caf\xe9.trashinfo")), box.path("three/caf%E9"));
}

// What is in the Trash already is deleted for good: an entry of the Trash with its record, a file
// inside a trashed folder alone.
TEST_F(Trash, WhatIsInTheTrashAlreadyIsDeletedForGood) {
    box.file("work/once.txt", "once");
    box.file("work/folder/inner.txt", "inner");
    FileSystemObject fso;
    ASSERT_EQ(outcome(fso.TrashFile(q(box.path("work/once.txt")), Force::No)), "ok");
    ASSERT_EQ(outcome(fso.TrashFolder(q(box.path("work/folder")), Force::No)), "ok");
    ASSERT_EQ(outcome(fso.TrashFile(q(homeTrash("files/once.txt")), Force::No)), "ok");
    ASSERT_EQ(outcome(fso.TrashFile(q(homeTrash("files/folder/inner.txt")), Force::No)), "ok");
    EXPECT_EQ(namesIn(homeTrash("files")), (std::multiset<std::string>{"folder"}));
    EXPECT_TRUE(namesIn(homeTrash("files/folder")).empty());
    EXPECT_EQ(namesIn(homeTrash("info")), (std::multiset<std::string>{"folder.trashinfo"}));
}

// What a delete refuses, trashing refuses too, with the same words; and a folder that holds the Trash
// cannot go into it.
TEST_F(Trash, RefusesWhatADeleteRefusesAndAFolderHoldingTheTrash) {
    box.file("work/ro", "keep", 0444);
    box.file("work/tree/ro", "keep", 0444);
    box.file("data/some", "user data");
    const auto before = snapshot(box.root());
    FileSystemObject fso;
    EXPECT_EQ(outcome(fso.TrashFile(q(box.path("work/ro")), Force::No)),
              outcome(fso.DeleteFile(q(box.path("work/ro")), Force::No)));
    EXPECT_EQ(outcome(fso.TrashFolder(q(box.path("work/tree")), Force::No)),
              outcome(fso.DeleteFolder(q(box.path("work/tree")), Force::No)));
    EXPECT_EQ(snapshot(box.root()), before);

    for (const char* holder : {"data", "data/Trash"}) {
        const auto was = snapshot(box.root());
        EXPECT_EQ(outcome(fso.TrashFolder(q(box.path(holder)), Force::No)),
                  "Cannot delete \"" + box.path(holder) + "\": Invalid argument (the Trash \"" +
                      box.path("data/Trash") + "\" is inside it)");
        EXPECT_EQ(snapshot(box.root()), was);
        box.file("data/Trash/files/.keep"); // the Trash made, as a first trashing makes it
    }
}

// On another volume the entry goes to that volume's trash, recorded by its path from the volume's top:
// the administrator's shared .Trash where it is a real folder with the sticky bit, .Trash-$uid else.
TEST_F(Trash, OnAnotherVolumeTheVolumesOwnTrashTakesIt) {
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to mount a volume";
    const std::string uid = std::to_string(::geteuid());
    const struct {
        const char* what;
        void (*prepare)(const std::string& top);
        std::string trash;
    } cases[] = {
        {"no shared trash", [](const std::string&) {}, ".Trash-" + uid},
        {"a shared trash with the sticky bit",
         [](const std::string& top) {
             ::mkdir((top + "/.Trash").c_str(), 0777);
             ::chmod((top + "/.Trash").c_str(), 01777);
         },
         ".Trash/" + uid},
        {"a shared trash without it",
         [](const std::string& top) {
             ::mkdir((top + "/.Trash").c_str(), 0777);
             ::chmod((top + "/.Trash").c_str(), 0777);
         },
         ".Trash-" + uid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = box.path(std::string("volume-") + std::to_string(&c - cases));
        ScopedTmpfs volume(top, 1 << 20);
        ASSERT_TRUE(volume.mounted());
        c.prepare(top);
        box.file(top.substr(box.root().size() + 1) + "/docs/note.txt", "note");
        ASSERT_EQ(outcome(FileSystemObject().TrashFile(q(top + "/docs/note.txt"), Force::No)), "ok");
        EXPECT_FALSE(exists(top + "/docs/note.txt"));
        EXPECT_EQ(contentOf(top + "/" + c.trash + "/files/note.txt"), "note");
        expectRecord(contentOf(top + "/" + c.trash + "/info/note.txt.trashinfo"), "docs/note.txt");
        EXPECT_FALSE(exists(homeTrash("files/note.txt")));
    }
}

// Where the volume's trash cannot be used (its name taken by a file, or by a link that leads
// elsewhere, which is never followed), the entry is deleted as before and nothing else is touched.
TEST_F(Trash, WhereNoTrashCanBeUsedTheEntryIsDeletedAsBefore) {
    if (!runningAsRoot())
        GTEST_SKIP() << "needs root to mount a volume";
    const std::string own = ".Trash-" + std::to_string(::geteuid());
    const struct {
        const char* what;
        void (*prepare)(const Sandbox& box, const std::string& top, const std::string& own);
    } cases[] = {
        {"a file", [](const Sandbox&, const std::string& top,
                      const std::string& own) { std::ofstream(top + "/" + own) << "not a folder"; }},
        {"a link to a folder elsewhere",
         [](const Sandbox& box, const std::string& top, const std::string& own) {
             ::symlink(box.folder("elsewhere").c_str(), (top + "/" + own).c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = box.path(std::string("volume-") + std::to_string(&c - cases));
        ScopedTmpfs volume(top, 1 << 20);
        ASSERT_TRUE(volume.mounted());
        c.prepare(box, top, own);
        box.file(top.substr(box.root().size() + 1) + "/gone.txt", "gone");
        box.file(top.substr(box.root().size() + 1) + "/tree/inner.txt", "gone too");
        const auto trashBefore = snapshot(top + "/" + own);
        FileSystemObject fso;
        ASSERT_EQ(outcome(fso.TrashFile(q(top + "/gone.txt"), Force::No)), "ok");
        ASSERT_EQ(outcome(fso.TrashFolder(q(top + "/tree"), Force::No)), "ok");
        EXPECT_EQ(namesIn(top), (std::multiset<std::string>{own}));
        EXPECT_EQ(snapshot(top + "/" + own), trashBefore);
        EXPECT_TRUE(namesIn(box.path("elsewhere")).empty());
    }
}

TEST(TrashRecord, PathsArePercentEncodedButForUnreservedBytesAndTheSeparator) {
    EXPECT_EQ(percentEncoded("/a b/%x/Zz09-._~/caf\xc3\xa9\n#?"), "/a%20b/%25x/Zz09-._~/caf%C3%A9%0A%23%3F");
}
