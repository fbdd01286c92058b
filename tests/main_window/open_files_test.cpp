// "&Open File" through the registered control and the platform's open dialog, answered at the seam.

#include "app/editor/editor_window.h"
#include "app/main_window/main_window.h"
#include "platform/com/com.h"
#include "platform/dialogs/message_box.h"
#include "platform/forms/form_instance.h"
#include "platform/sysdlg/file_dialog_request.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/text_file.h"
#include "support/control_library.h"
#include "support/scripted_responder.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;
using platform::sysdlg::FileChoice;
using platform::sysdlg::FileDialogRequest;
using testing_support::ScriptedResponder;
using testing_support::TempDir;
using vostrel::Form1;
using vostrel::Form2;

namespace {

using testing_support::callControlLibraryEntry;

// Presses Command5 on Form1 and checks the text and visibility of Form2's editor and the message
// boxes raised. The fixture registers the control library and shows Form1. Its responder answers
// the file dialog from nextChoice and message boxes with Ok, keeping the requests in seen and
// told. Each test sets up its files, calls click() and reads those records back. Between unloading
// forms and unregistering the library, a short event loop, ended by its own zero timer, gives
// pending events a turn.
void clearEndOfProgram() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class OpenFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(callControlLibraryEntry("DllRegisterServer"), S_OK);
        form = &FormInstance<Form1>::show();
        responder.on<MessageBoxRequest>([this](const MessageBoxRequest& box) {
            told.push_back(box);
            return MsgBoxResult::Ok;
        });
        responder.on<FileDialogRequest>([this](const FileDialogRequest& request) {
            // The stored copy still carries the record's raw text pointers, so a test may read its
            // Flags later but must take the texts from seenFilter and seenTitle.
            seen.push_back(request);
            // The record's texts live for the call only.
            seenFilter = std::string(request.record.lpstrFilter, 25);
            seenTitle = request.record.lpstrTitle;
            FileDialogRequest::Answer out;
            if (!nextChoice.isEmpty())
                out = FileChoice{{nextChoice.toStdString()}};
            return out;
        });
    }
    // Both forms are unloaded before the library is unregistered, so no form outlives the
    // registration it was shown under.
    void TearDown() override {
        FormInstance<Form2>::unload();
        FormInstance<Form1>::unload();
        clearEndOfProgram();
        callControlLibraryEntry("DllUnregisterServer");
    }
    // The click is delivered synchronously, so the dialog and boxes have been answered by the time
    // this returns. Only told is cleared: it describes the latest click, while seen grows over the
    // whole test.
    void click(const QString& choice) {
        nextChoice = choice;
        told.clear();
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Command5")), Qt::LeftButton);
    }
    QString editorText() { return FormInstance<Form2>::get().rtb()->Text(); }
    // isLoaded() is asked first, so get() is reached only for a form that is already loaded.
    bool editorShown() { return FormInstance<Form2>::isLoaded() && FormInstance<Form2>::get().isVisible(); }

    TempDir dir;
    ScriptedResponder responder;
    Form1* form = nullptr;
    QString nextChoice; // empty: cancel the dialog
    std::vector<FileDialogRequest> seen;
    std::string seenFilter, seenTitle;
    std::vector<MessageBoxRequest> told;
};

} // namespace

TEST_F(OpenFile, AChosenFileFillsTheEditorAndACancelLaterLeavesTypedTextAlone) {
    const QString notes = dir.createFile(QStringLiteral("notes.txt"), "first line\nsecond");
    click(notes);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seenTitle, "Vosterl");
    // The explicit length keeps the embedded NULs in the comparison: 16 characters, a NUL, 6
    // characters and two closing NULs make 25. Without it the string would end after the first 16.
    EXPECT_EQ(seenFilter, std::string("Text Files Only \0 *.txt\0\0", 25));
    EXPECT_EQ(seen[0].record.Flags, DWORD(0x1804));
    EXPECT_EQ(editorText(), QStringLiteral("first line\nsecond"));
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(told.empty());

    // The user types in the editor, then opens the dialog again and cancels it.
    FormInstance<Form2>::get().rtb()->setSelText(QStringLiteral("typed "));
    const QString typed = editorText();
    // Guards the check after the cancel: had the typing changed nothing, an editor refilled with
    // the file's text would pass as well.
    ASSERT_NE(typed, QStringLiteral("first line\nsecond"));
    click({});
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(editorText(), typed);
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(told.empty());
}

TEST_F(OpenFile, AnEmptyEditorIsHiddenAndTold) {
    struct Case {
        const char* what;
        QString choice;
    };
    const Case cases[] = {
        {"an empty file", dir.createFile(QStringLiteral("empty.txt"))},
        {"the first use, cancelled", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without an editor; otherwise the cancelled case would find the form
        // left by the empty file and not be a first use.
        FormInstance<Form2>::unload();
        click(c.choice);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].prompt, QStringLiteral(" No Text Found"));
        EXPECT_EQ(told[0].title, QStringLiteral("Vosterl"));
        EXPECT_EQ(told[0].style, 48);
        EXPECT_TRUE(FormInstance<Form2>::isLoaded()); // hidden, not unloaded
        EXPECT_FALSE(editorShown());
    }
}

TEST_F(OpenFile, AFileTheEditorCannotReadLeavesItsTextAsItWas) {
    // Known text goes in first, so that a failed read which cleared the editor would show.
    click(dir.createFile(QStringLiteral("kept.txt"), "kept"));
    ASSERT_EQ(editorText(), QStringLiteral("kept"));
    // A file the dialog accepts (it exists) whose reading fails: even for root, reading this process's
    // memory at offset 0 fails.
    click(QStringLiteral("/proc/self/mem"));
    EXPECT_EQ(editorText(), QStringLiteral("kept"));
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(told.empty());
}

// A save into a file of two names that failed and could not put the old text back left a backup: the
// next opening of that file says where it is.
TEST_F(OpenFile, OpeningAFileWhoseSaveDidNotFinishTellsWhereTheBackupIs) {
    const QString notes = dir.createFile(QStringLiteral("notes.txt"), "old text");
    ASSERT_EQ(::link(notes.toLocal8Bit().constData(), dir.path(QStringLiteral("other.txt")).toLocal8Bit().constData()), 0);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error instead.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const Result<void> failed = writeFileReplacing(notes, [&](const WriteBytes&) -> Result<void> {
        // The limit drops only once the callback runs, so anything written before it is
        // unaffected. Just the soft limit changes, which lets the process raise it again
        // afterwards.
        struct rlimit none = saved;
        none.rlim_cur = 0; // the restore cannot write either
        ::setrlimit(RLIMIT_FSIZE, &none);
        return Error(EIO, "failed");
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are both put back before the assertion below, which may leave the test
    // early and would otherwise pass them on to later tests.
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(failed.ok());

    click(notes);
    ASSERT_EQ(told.size(), 1u);
    // One arg() fills both %1 markers, so the backup of notes.txt is named as notes.txt~ in the
    // same directory.
    EXPECT_EQ(told[0].prompt, QStringLiteral("An earlier save of \"%1\" did not finish; its old content is kept in "
                                             "\"%1~\".")
                                  .arg(notes));
    EXPECT_EQ(told[0].style, 64);
    EXPECT_EQ(told[0].parent, &FormInstance<Form2>::get());
    EXPECT_TRUE(editorShown());
}

TEST_F(OpenFile, WithoutTheControlTheUserIsToldHowToRegisterIt) {
    // SetUp has already registered the library and shown the form, so both are undone and the form
    // is shown afresh. The pointer is renewed because click() looks for the button through it.
    FormInstance<Form1>::unload();
    clearEndOfProgram();
    ASSERT_EQ(callControlLibraryEntry("DllUnregisterServer"), S_OK);
    form = &FormInstance<Form1>::show();
    click(dir.createFile(QStringLiteral("a.txt"), "a"));
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].prompt.contains(QStringLiteral("\"Pendlow.UserControl1\" is missing")));
    EXPECT_TRUE(told[0].prompt.contains(QStringLiteral("regctl")));
    EXPECT_FALSE(FormInstance<Form2>::isLoaded());
    EXPECT_TRUE(form->isVisible());
}
