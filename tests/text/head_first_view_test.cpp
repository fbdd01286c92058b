// A file shown from its head while the rest is read: the view keeps its place as the text settles
// before it, Ctrl+End shows the file's end at once, and an edit waits for the whole text.
#include "platform/bridge/path_text.h"
#include "platform/text/model/index_builder.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"

#include "support/temp_dir.h"

#include <QScrollBar>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;
using testing_support::contentOf;
using testing_support::TempDir;

namespace {

constexpr std::size_t kRegion = 64 * 1024;

// Numbered lines of varied widths, CR LF and multi-byte characters among them; short in the head, so
// that the lines the rest is taken to hold are too many.
QByteArray numberedLines(qsizetype size) {
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "line " + QByteArray::number(i) + QByteArray(bytes.size() < qsizetype(2 * kRegion) ? i % 5 : i % 61, '.') +
                 (i % 3 == 0 ? QByteArray(" \xc3\xa9\r\n") : QByteArray(" \xe2\x82\xac\n"));
    return bytes;
}

std::u16string lineText(const text::TextModel& model, std::uint64_t line) {
    return model.text(model.lineStart(line), model.lineStart(line) + model.lineLength(line));
}

TEST(HeadFirstView, TheTopLineAndTheCaretStayOnTheirTextAsTheTextBeforeThemSettles) {
    const TempDir dir;
    const QString path = dir.createFile(QStringLiteral("big.txt"), numberedLines(40 * kRegion));
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    text::TextModel model;
    model.load(text::TextModel::prepareFileHead(fd, pathToBytes(path), text::identityOf(info), TextEncoding::Utf8,
                                                {}, kRegion)
                   .value());
    RichTextView view(model, nullptr);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();

    // The builder runs to the end of the middle; the end (the last region, a few bytes, and the one
    // before) is scanned here when the view asks for it.
    text::IndexBuilder builder(model.original(), model.encoding(), kRegion, 1);
    const std::size_t endRegion = builder.regions() - 2;
    view.setCompletion({nullptr, [&] {
                            builder.stopAt(endRegion);
                            std::vector<text::Piece> end;
                            for (std::size_t index = endRegion; index < builder.regions(); ++index) {
                                text::ScannedRegion region;
                                ASSERT_TRUE(builder.scanHere(index, region).value());
                                end.insert(end.end(), region.pieces.begin(), region.pieces.end());
                            }
                            view.keepPlaceWhile([&] { ASSERT_TRUE(model.settle(end)); });
                        }});
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    ASSERT_FALSE(model.complete());
    EXPECT_EQ(view.position(), model.length());
    const QByteArray file = contentOf(path);
    const QByteArray lastLine = file.mid(file.lastIndexOf('\n', file.size() - 2) + 1).chopped(1);
    EXPECT_EQ(QString::fromStdU16String(lineText(model, model.lineCount() - 2)), QString::fromUtf8(lastLine));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_Right);
    const auto topLine = static_cast<std::uint64_t>(view.verticalScrollBar()->value());
    const std::u16string top = lineText(model, topLine);
    const std::uint64_t caretLine = model.lineOf(view.position());
    const std::u16string caret = lineText(model, caretLine);
    const std::uint64_t column = view.position() - model.lineStart(caretLine);
    ASSERT_LT(topLine, model.lineCount());
    ASSERT_GT(column, 0u);

    ASSERT_TRUE(builder.wait(nullptr));
    for (text::ScannedRegion& region : builder.takeReady())
        view.keepPlaceWhile([&] { ASSERT_TRUE(model.settle(region.pieces)); });
    ASSERT_TRUE(model.complete());
    const auto topNow = static_cast<std::uint64_t>(view.verticalScrollBar()->value());
    EXPECT_EQ(lineText(model, topNow), top);
    const std::uint64_t caretLineNow = model.lineOf(view.position());
    EXPECT_EQ(lineText(model, caretLineNow), caret);
    EXPECT_EQ(view.position() - model.lineStart(caretLineNow), column);
    EXPECT_FALSE(view.hasSelection());
}

TEST(HeadFirstView, AnEditWaitsForTheWholeTextAndTheSaveWritesIt) {
    // The second file has a byte that is not UTF-8 far from its head and its end: the scan finds it in
    // the background, and the text is read again as Latin-1 before the edit.
    QByteArray notUtf8 = numberedLines(200 * kRegion);
    notUtf8[100 * qsizetype(kRegion)] = '\xff';
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"UTF-8", numberedLines(200 * kRegion), TextEncoding::Utf8},
        {"not UTF-8 in the middle", notUtf8, TextEncoding::Latin1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const QString path = dir.createFile(QStringLiteral("big.txt"), c.bytes);
        RichTextBox box;
        box.resize(400, 200);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        ASSERT_TRUE(box.LoadFile(path, {0, kRegion}).ok());
        box.editor()->setFocus();
        // Pressed at once, the keys nearly always find the rest still being read: the end is shown
        // first, then the text made whole before the character goes in.
        QTest::keyClick(box.editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(box.editor(), QStringLiteral("!"));
        ASSERT_TRUE(box.model().complete());
        EXPECT_EQ(box.encoding(), c.encoding);
        EXPECT_EQ(box.model().lineCount(), std::uint64_t(c.bytes.count('\n') + 1));
        EXPECT_EQ(box.editor()->position(), box.model().length());
        ASSERT_TRUE(box.SaveFile(path).ok());
        EXPECT_EQ(contentOf(path), c.bytes + "!");
    }
}

TEST(HeadFirstView, TheScrollBarTakenToTheEndShowsTheFilesEnd) {
    const TempDir dir;
    const QByteArray bytes = numberedLines(200 * kRegion);
    const QString path = dir.createFile(QStringLiteral("big.txt"), bytes);
    RichTextBox box;
    box.resize(400, 200);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_TRUE(box.LoadFile(path, {0, kRegion}).ok());
    QScrollBar* bar = box.editor()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const text::TextModel& model = box.model();
    ASSERT_EQ(bar->value(), bar->maximum());
    const auto lastShown = std::uint64_t(bar->value() + bar->pageStep());
    ASSERT_EQ(lastShown, model.lineCount());
    QByteArray lastLine = bytes.mid(bytes.lastIndexOf('\n', bytes.size() - 2) + 1).chopped(1);
    if (lastLine.endsWith('\r'))
        lastLine.chop(1);
    EXPECT_EQ(QString::fromStdU16String(lineText(model, model.lineCount() - 2)), QString::fromUtf8(lastLine));
}

} // namespace
