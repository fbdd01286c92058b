// GetOpenFileNameA and GetSaveFileNameA as a host calls them, answered through the seam: the request
// carries the record as passed, the answer is written in the record's form, and a choice the dialog
// refuses is told to the user and asked for again, never written past the buffer.

#include "open_file_record.h"
#include "support/scripted_responder.h"
#include "support/temp_dir.h"

#include "platform/dialogs/message_box.h"
#include "platform/sysdlg/file_dialog_request.h"

#include <gtest/gtest.h>

using namespace platform::sysdlg;
using platform::MessageBoxRequest;
using platform::MsgBoxResult;
using testing_support::OpenFileRecord;

namespace {

// Calls the two dialog functions with a real record while a scripted responder plays the user, so
// no window is shown. A FileDialogRequest handler returns a choice or a cancel; the function then
// checks the choice, and either writes the record or raises a message box and asks again with a
// higher attempt number. The fixture supplies a temporary folder with two files and the responder,
// whose log of requests is counted afterwards. Handlers must be set before the call, because they
// run inside it.
constexpr DWORD openSingle = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD openMultiple = openSingle | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
constexpr DWORD saveFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

// Wraps the paths as an accepted choice; a cancel is given as std::nullopt or an empty Answer
// instead.
FileDialogRequest::Answer choose(std::vector<std::string> paths, DWORD filterIndex = 0) {
    return FileChoice{std::move(paths), filterIndex};
}

class SystemFileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(dir.isValid());
        a = dir.createFile("a.txt").toStdString();
        b = dir.createFile("b.txt").toStdString();
    }
    testing_support::TempDir dir;
    testing_support::ScriptedResponder responder;
    std::string a, b;
};

} // namespace

TEST_F(SystemFileDialogs, TheRequestCarriesTheRecordAndTheAnswerIsWrittenInItsForm) {
    struct Case {
        const char* what;
        DWORD flags;
        std::vector<std::string> chosen;
        std::string answer; // expected at lpstrFile, up to its pair of NULs
        std::string title;  // expected at lpstrFileTitle
        // Offset of the first file name in the buffer: the folder's length plus one, for either
        // the slash or the NUL that follows the folder.
        WORD fileOffset;
    };
    const std::string folder = dir.bytes();
    // With several files there is no single name to report, so the title stays empty. One file
    // chosen under the multiple flags is written as a full path, just like a plain single choice.
    const Case cases[] = {
        {"one file", openSingle, {a}, a + std::string(2, '\0'), "a.txt", WORD(folder.size() + 1)},
        {"several",
         openMultiple,
         {a, b},
         folder + '\0' + "a.txt" + '\0' + "b.txt" + std::string(2, '\0'),
         "",
         WORD(folder.size() + 1)},
        {"one of a multiple choice",
         openMultiple,
         {b},
         b + std::string(2, '\0'),
         "b.txt",
         WORD(folder.size() + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFileRecord r(c.flags, 10000, "", "Text\0*.txt", folder, "Pick");
        responder.on<FileDialogRequest>([&](const FileDialogRequest& request) {
            EXPECT_EQ(request.kind, FileDialogKind::Open);
            // Compares the pointers and not the text: the request must refer to the caller's own
            // buffer.
            EXPECT_EQ(request.record.lpstrFile, r.record.lpstrFile);
            EXPECT_EQ(request.record.Flags, c.flags);
            EXPECT_EQ(request.record.nMaxFile, 10000u);
            EXPECT_STREQ(request.record.lpstrTitle, "Pick");
            return choose(c.chosen, 1);
        });
        ASSERT_NE(GetOpenFileNameA(&r.record), 0);
        EXPECT_EQ(r.answer(), c.answer);
        EXPECT_EQ(r.fileTitle(), c.title);
        EXPECT_EQ(r.record.nFileOffset, c.fileOffset);
        // The 1 comes from the choice made in the handler and is written back to the record.
        EXPECT_EQ(r.record.nFilterIndex, 1u);
        EXPECT_TRUE(r.guardIntact());
    }
}

TEST_F(SystemFileDialogs, CancelWritesNothingAndABadRecordShowsNoDialog) {
    OpenFileRecord r(openSingle, 261, "keep.txt");
    responder.always<FileDialogRequest>(std::nullopt);
    EXPECT_EQ(GetOpenFileNameA(&r.record), 0);
    EXPECT_EQ(r.fileBuffer().substr(0, 9), std::string("keep.txt\0", 9));
    EXPECT_EQ(GetSaveFileNameA(nullptr), 0);
    r.record.lStructSize = 76 + 4;
    EXPECT_EQ(GetSaveFileNameA(&r.record), 0);
    // The size is put right first, so that the zero nMaxFile is the one thing wrong in the next
    // call.
    r.record.lStructSize = sizeof(OPENFILENAMEA);
    r.record.nMaxFile = 0;
    EXPECT_EQ(GetSaveFileNameA(&r.record), 0);
    // One request for four calls: the null record, the wrong size and the empty buffer were turned
    // away before anyone was asked.
    EXPECT_EQ(responder.asked<FileDialogRequest>().size(), 1u);
}

TEST_F(SystemFileDialogs, ARefusedChoiceIsToldAndAskedAgainAndNeverWrittenPastTheBuffer) {
    const std::string missing = dir.bytes("missing.txt");
    // The name alone has 104 characters, so it exceeds the limit of 40 whatever the folder is.
    const std::string long100 = dir.createFile(QString(100, u'n') + ".txt").toStdString();
    struct Case {
        const char* what;
        bool save;
        DWORD flags;
        DWORD maxFile;
        std::vector<std::string> refused;
        QString told; // the start of the message box's text
    };
    // For a missing folder the message starts with the folder, "no", and not with the file inside
    // it.
    const Case cases[] = {
        {"a name too long for the buffer", false, openSingle, 40, {long100}, "The file name is too long."},
        {"a selection too long", false, openMultiple, 40, {a, long100}, "Too many files are selected"},
        {"a file that does not exist", false, openSingle, 261, {missing}, QString::fromStdString(missing)},
        {"a folder that does not exist",
         true,
         saveFlags,
         261,
         {dir.bytes("no/such.txt")},
         QString::fromStdString(dir.bytes("no"))},
        {"a folder", true, saveFlags, 261, {dir.bytes()}, QString::fromStdString(dir.bytes())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the handlers and the log of the case before, since the requests are counted per
        // case.
        responder.clear();
        // The second choice has to be accepted without a further message. Saving therefore uses a
        // name that does not exist yet, which raises no overwrite question; opening uses a file
        // that does, and its path must fit the 40 characters of the shorter cases.
        const std::string second = c.save ? dir.bytes("fresh.txt") : a;
        OpenFileRecord r(c.flags, c.maxFile);
        responder.on<FileDialogRequest>([&](const FileDialogRequest& request) {
            // A third attempt means the good choice was refused as well. Cancelling here ends what
            // would otherwise be an endless round of questions.
            if (request.attempt > 2) {
                ADD_FAILURE() << "asked again and again";
                return FileDialogRequest::Answer();
            }
            return request.attempt == 1 ? choose(c.refused) : choose({second});
        });
        responder.always<MessageBoxRequest>(MsgBoxResult::Ok);
        ASSERT_NE(c.save ? GetSaveFileNameA(&r.record) : GetOpenFileNameA(&r.record), 0);
        const auto told = responder.asked<MessageBoxRequest>();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].prompt.startsWith(c.told)) << told[0].prompt.toStdString();
        EXPECT_EQ(responder.asked<FileDialogRequest>().size(), 2u);
        // Compared up to the first NUL, as the single and multiple forms differ only in what
        // follows it.
        EXPECT_EQ(r.answer().substr(0, second.size() + 1), second + '\0');
        EXPECT_TRUE(r.guardIntact());
    }
}

TEST_F(SystemFileDialogs, SavingOverAFileAsksFirstAndNoGoesBackToTheDialog) {
    OpenFileRecord r(saveFlags, 261, "", "", "", "Vosterl");
    responder.on<FileDialogRequest>([&](const FileDialogRequest& request) {
        EXPECT_EQ(request.kind, FileDialogKind::Save);
        return choose({a});
    });
    int questions = 0;
    responder.on<MessageBoxRequest>([&](const MessageBoxRequest& box) {
        EXPECT_TRUE(box.prompt.contains("a.txt already exists")) << box.prompt.toStdString();
        EXPECT_EQ(box.title, "Vosterl");
        // The first question gets No, which must lead back to the dialog; the same file is then
        // chosen again and the second gets Yes. That makes two questions and two dialog requests.
        return ++questions == 1 ? MsgBoxResult::No : MsgBoxResult::Yes;
    });
    ASSERT_NE(GetSaveFileNameA(&r.record), 0);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(responder.asked<FileDialogRequest>().size(), 2u);
    EXPECT_EQ(r.answer().substr(0, a.size() + 1), a + '\0');

    // A new name is not asked about.
    responder.clear();
    responder.always<FileDialogRequest>(choose({dir.bytes("new.txt")}));
    ASSERT_NE(GetSaveFileNameA(&r.record), 0);
    EXPECT_TRUE(responder.asked<MessageBoxRequest>().empty());
}
