// Saving the editor's text: through the save dialog, in one piece, never destroying the old file, and
// with a message naming the file and the reason when it fails.

#include "editor_fixture.h"

#include "platform/sysdlg/common_dialog.h"
#include "platform/dialogs/message_box.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <sys/stat.h>

using namespace editor_tests;
using platform::MessageBoxRequest;
using platform::MsgBoxResult;
using platform::SaveFileRequest;
using testing_support::contentOf;
using testing_support::TempDir;

namespace {

} // namespace

// Saving, through the button and through the menu item: the text exactly, no line end added.
TEST_F(EditorTest, SavingWritesTheTextInOnePiece) {
    TempDir dir;
    vostrel::Form2& form = openEditor();
    form.rtb()->setText(QStringLiteral("line one\nline two"));
    for (const char* way : {"button", "menu"}) {
        const QString target = dir.path(QString::fromLatin1(way) + QStringLiteral(".txt"));
        responder.always<SaveFileRequest>(target);
        if (std::string(way) == "button")
            QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
        else
            item(form, "create")->trigger();
        EXPECT_EQ(contentOf(target), QByteArray("line one\nline two")) << way;
    }
    const auto asked = responder.asked<SaveFileRequest>();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Vostrel"));
    EXPECT_EQ(asked[0].parent, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Create File"));
    EXPECT_EQ(form.rtb()->Text(), QStringLiteral("line one\nline two"));
}

TEST_F(EditorTest, ACancelledSaveWritesNothingAndSaysNothing) {
    TempDir dir;
    vostrel::Form2& form = openEditor();
    form.rtb()->setText(QStringLiteral("text"));
    const QString earlier = dir.path(QStringLiteral("earlier.txt"));
    responder.always<SaveFileRequest>(earlier);
    QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
    form.rtb()->setText(QStringLiteral("changed"));

    responder.always<SaveFileRequest>(std::nullopt);
    QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
    EXPECT_EQ(contentOf(earlier), QByteArray("text")); // the file chosen before gets nothing
    EXPECT_TRUE(responder.asked<MessageBoxRequest>().empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.txt")});
}

// Replacing an existing file asks first; the old file is replaced whole, keeps its permission bits, and
// a link to it stays a link.
TEST_F(EditorTest, SavingOverAnExistingFileAsksAndKeepsItsModeAndLink) {
    TempDir dir;
    const QString old = dir.createFile(QStringLiteral("old.txt"), "a much longer old content\r\n");
    ASSERT_EQ(::chmod(old.toLocal8Bit().constData(), 0640), 0);
    const QString link = dir.path(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(old, link));
    vostrel::Form2& form = openEditor();
    form.rtb()->setText(QStringLiteral("new"));

    responder.always<MessageBoxRequest>(MsgBoxResult::No);
    responder.on<SaveFileRequest>([&](const SaveFileRequest& r) -> std::optional<QString> {
        return r.fileName.isEmpty() ? std::optional<QString>(link) : std::nullopt; // No, then Cancel
    });
    QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
    EXPECT_EQ(contentOf(old), QByteArray("a much longer old content\r\n"));

    responder.always<SaveFileRequest>(link);
    responder.always<MessageBoxRequest>(MsgBoxResult::Yes);
    QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
    EXPECT_EQ(contentOf(old), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info;
    ASSERT_EQ(::stat(old.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2); // no temporary left
}

// A save that fails after a file was chosen says which file and why, and the text stays.
TEST_F(EditorTest, AFailedSaveNamesTheFileAndTheReasonAndKeepsTheText) {
    TempDir dir;
    vostrel::Form2& form = openEditor();
    form.rtb()->setText(QStringLiteral("precious"));
    const QString target = dir.path(QStringLiteral("missing-folder/file.txt"));
    responder.always<SaveFileRequest>(target);
    responder.always<MessageBoxRequest>(MsgBoxResult::Ok);

    QTest::mouseClick(button(form, "Command3"), Qt::LeftButton);
    const auto messages = responder.asked<MessageBoxRequest>();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].prompt.contains(target)) << messages[0].prompt.toStdString();
    EXPECT_TRUE(messages[0].prompt.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << messages[0].prompt.toStdString();
    EXPECT_EQ(messages[0].style & 0x70, 16) << "the critical icon";
    EXPECT_EQ(messages[0].parent, &form);
    EXPECT_TRUE(EditorInstance::isLoaded());
    EXPECT_EQ(form.rtb()->Text(), QStringLiteral("precious"));
}
