// The platform pieces the editor relies on besides its text box: the input box, the save dialog with
// its replace question, and the clipboard.

#include "modal_driver.h"

#include "platform/bridge/path_text.h"
#include "platform/clipboard/clipboard.h"
#include "platform/sysdlg/common_dialog.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "support/scripted_responder.h"
#include "support/temp_dir.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::CommonDialog;
using platform::DialogOutcome;
using platform::InputBox;
using platform::InputBoxRequest;
using platform::MessageBoxRequest;
using platform::MsgBoxResult;
using platform::SaveFileRequest;
using testing_support::ScriptedResponder;
using testing_support::TempDir;

// The three calls take the answers in order: nullopt for Cancel comes back as an optional without
// a value, the empty string as an optional holding empty text, and "word" as itself, although that
// call offered "x" as its default.
TEST(InputBox, CancelIsAnOutcomeOfItsOwnAndAnEmptyAnswerIsText) {
    ScriptedResponder responder;
    std::vector<std::optional<QString>> answers{std::nullopt, QString(), QStringLiteral("word")};
    std::size_t next = 0;
    // The counter is captured by reference and moves on with each request, so the vector needs one
    // answer per InputBox call; a fourth call would index past its end.
    responder.on<InputBoxRequest>([&](const InputBoxRequest&) { return answers[next++]; });

    EXPECT_FALSE(InputBox(QStringLiteral("With What?"), QStringLiteral("Replace")).has_value());
    const auto empty = InputBox(QStringLiteral("With What?"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(InputBox(QStringLiteral("With What?"), {}, QStringLiteral("x")), QStringLiteral("word"));

    const auto asked = responder.asked<InputBoxRequest>();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("With What?"));
    EXPECT_EQ(asked[0].title, QStringLiteral("Replace"));
    // The second call gave no title, and the request then carries the application name.
    EXPECT_EQ(asked[1].title, QCoreApplication::applicationName());
    EXPECT_EQ(asked[2].defaultText, QStringLiteral("x"));
}

// No responder is installed here, so the real box opens and InputBox blocks until it closes. The
// driver therefore has to be armed before each call: its timer fires inside the modal loop.
TEST(InputBox, TheRealBoxReturnsWhatWasTypedOrNothingOnCancel) {
    editor_tests::answerNextModal([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        // A failed ASSERT leaves this lambda, not the test; the box would then stay open until the
        // driver's watchdog rejects it after 5000 ms, and InputBox returns.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Replace"));
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("typed"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(InputBox(QStringLiteral("With What?"), QStringLiteral("Replace")), QStringLiteral("typed"));

    // The driver stops polling at the first modal widget it sees, so the second box needs a driver
    // of its own.
    editor_tests::answerNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(InputBox(QStringLiteral("With What?"), QStringLiteral("Replace")).has_value());
}

TEST(SaveDialog, CancelKeepsTheFileNameAndAsksNothingMore) {
    ScriptedResponder responder;
    responder.always<SaveFileRequest>(std::nullopt);
    CommonDialog cm;
    cm.setDialogTitle(QStringLiteral("Vostrel"));
    cm.setFileName(QStringLiteral("/earlier/choice.txt"));

    EXPECT_EQ(cm.ShowSave(), DialogOutcome::Cancelled);
    EXPECT_EQ(cm.FileName(), QStringLiteral("/earlier/choice.txt"));
    const auto asked = responder.asked<SaveFileRequest>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Vostrel"));
    EXPECT_EQ(asked[0].fileName, QStringLiteral("/earlier/choice.txt"));
    EXPECT_EQ(responder.count(), 1u);
}

TEST(SaveDialog, ANewFileIsTakenWithoutAQuestion) {
    TempDir dir;
    ScriptedResponder responder;
    responder.always<SaveFileRequest>(dir.path(QStringLiteral("new.txt")));
    CommonDialog cm;
    EXPECT_EQ(cm.ShowSave(), DialogOutcome::Confirmed);
    EXPECT_EQ(cm.FileName(), dir.path(QStringLiteral("new.txt")));
    EXPECT_TRUE(responder.asked<MessageBoxRequest>().empty());
}

// An existing file (or a link, even a dangling one) is replaced only after "Yes"; "No" goes back to
// the dialog, whose next answer decides.
TEST(SaveDialog, AnExistingFileIsReplacedOnlyAfterTheUserAgrees) {
    TempDir dir;
    const QString existing = dir.createFile(QStringLiteral("old.txt"), "old");
    const QString dangling = dir.path(QStringLiteral("dangling"));
    // The link's target is never created. QFile::exists follows links and reports false for this
    // one, so a check built on it alone would skip the question.
    ASSERT_TRUE(QFile::link(dir.path(QStringLiteral("nowhere")), dangling));

    for (const QString& chosen : {existing, dangling}) {
        ScriptedResponder responder;
        // Traced: the dialog answers chosen, the question No, the reopened dialog chosen again,
        // the question Yes. That makes two requests of each kind, and the trailing nullopt stays
        // unread in this first round.
        std::vector<std::optional<QString>> dialogAnswers{chosen, chosen, std::nullopt};
        std::size_t next = 0;
        responder.on<SaveFileRequest>([&](const SaveFileRequest&) { return dialogAnswers[next++]; });
        std::vector<MsgBoxResult> questionAnswers{MsgBoxResult::No, MsgBoxResult::Yes};
        std::size_t nextQuestion = 0;
        responder.on<MessageBoxRequest>(
            [&](const MessageBoxRequest&) { return questionAnswers[nextQuestion++]; });

        CommonDialog cm;
        cm.setDialogTitle(QStringLiteral("Vostrel"));
        EXPECT_EQ(cm.ShowSave(), DialogOutcome::Confirmed);
        EXPECT_EQ(cm.FileName(), chosen);
        const auto dialogs = responder.asked<SaveFileRequest>();
        ASSERT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(dialogs[1].fileName, chosen); // the dialog reopens on the name refused
        const auto questions = responder.asked<MessageBoxRequest>();
        ASSERT_EQ(questions.size(), 2u);
        EXPECT_EQ(questions[0].prompt, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                           .arg(QFileInfo(chosen).fileName()));
        EXPECT_EQ(questions[0].style, 4 + 48 + 256);
        EXPECT_EQ(questions[0].title, QStringLiteral("Vostrel"));

        // Refusing and then cancelling the dialog chooses nothing.
        CommonDialog refused;
        // The save handler holds dialogAnswers and next by reference, so refilling the vector and
        // resetting the index gives it a new script without registering it again.
        dialogAnswers = {chosen, std::nullopt};
        next = 0;
        // Both scripted question answers are used up by now (nextQuestion is 2), so a fixed No
        // takes over from that handler before the next question.
        responder.always<MessageBoxRequest>(MsgBoxResult::No);
        EXPECT_EQ(refused.ShowSave(), DialogOutcome::Cancelled);
        EXPECT_TRUE(refused.FileName().isEmpty());
    }
}

TEST(SaveDialog, TheRealDialogReturnsTheTypedName) {
    TempDir dir;
    const QString target = dir.path(QStringLiteral("typed.txt"));
    editor_tests::answerNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Vostrel"));
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(target);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    CommonDialog cm;
    cm.setDialogTitle(QStringLiteral("Vostrel"));
    EXPECT_EQ(cm.ShowSave(), DialogOutcome::Confirmed);
    EXPECT_EQ(cm.FileName(), target);
    EXPECT_FALSE(QFile::exists(target)); // the dialog writes nothing

    editor_tests::answerNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(cm.ShowSave(), DialogOutcome::Cancelled);
    // The same object still holds the name from the confirmed save, and the cancelled second round
    // must leave it in place.
    EXPECT_EQ(cm.FileName(), target);
}

TEST(Clipboard, SetTextClearAndTheTextFormat) {
    ASSERT_TRUE(platform::Clipboard::SetText(QStringLiteral("some text")).ok());
    EXPECT_TRUE(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));
    // A format number other than TextFormat is reported as absent while text is held, so GetFormat
    // answers for the format asked about and not for a filled clipboard.
    EXPECT_FALSE(platform::Clipboard::GetFormat(2));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("some text"));

    ASSERT_TRUE(platform::Clipboard::Clear().ok());
    EXPECT_FALSE(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));

    // The empty text is text too: the clipboard then holds plain text that is empty.
    ASSERT_TRUE(platform::Clipboard::SetText(QString()).ok());
    EXPECT_TRUE(platform::Clipboard::GetFormat(platform::Clipboard::TextFormat));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// Without an answer of the seam the save is the program's one file chooser, started on the name held.
TEST(CommonDialog, ShowSaveShowsTheFileChooserAndKeepsTheNamesBytes) {
    TempDir dir;
    // The byte E9 followed by a slash or the end is not valid UTF-8, so this folder name cannot
    // survive a plain round trip through decoded text. The folder is made with mkdir from the raw
    // bytes to get exactly that name on disk.
    const std::string folderBytes = dir.bytes() + "/caf\xE9";
    ASSERT_EQ(::mkdir(folderBytes.c_str(), 0700), 0);
    const QString folder = platform::pathFromBytes(folderBytes);
    CommonDialog cm;
    cm.setDialogTitle(QStringLiteral("Save File"));
    cm.setFileName(folder + QStringLiteral("/draft.txt"));
    QString shownName, lookIn, title;
    editor_tests::answerNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), QStringLiteral("fileDialog"));
        title = modal->windowTitle();
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        shownName = name->text();
        lookIn = modal->findChild<QLineEdit*>(QStringLiteral("lookInEdit"))->text();
        // A bare name is resolved against the folder the dialog started in, so the folder's own
        // byte has to come through even though the field shows a replacement character.
        name->setText(QStringLiteral("final.txt"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(cm.ShowSave(), DialogOutcome::Confirmed);
    EXPECT_EQ(title, QStringLiteral("Save File"));
    EXPECT_EQ(shownName, QStringLiteral("draft.txt"));
    EXPECT_EQ(lookIn, QString::fromUtf8(dir.bytes()) + QStringLiteral("/caf\uFFFD"));
    // pathToBytes must give back E9 where the look-in field displayed U+FFFD; had the result been
    // built from the displayed text, the byte would be lost and the path would name another
    // folder.
    EXPECT_EQ(platform::pathToBytes(cm.FileName()), dir.bytes() + "/caf\xE9/final.txt");
}
