// A document loaded by its head while the rest of the file is scanned in the background: what the
// pending rest reads as, its settling in order and from the end, and a scan that finds the file is not
// UTF-8 or that the file changed underneath.
#include "file_load.h"

#include "platform/text/model/index_builder.h"
#include "platform/text/model/text_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace platform::text;
using model_tests::kOddRegion;
using model_tests::kTinyCache;
using model_tests::ScratchFile;

namespace {

// Some ten regions of lines of varied widths, CR LF and multi-byte characters among them, so that region
// cuts fall inside characters and between CR and LF.
std::string lines(std::size_t size = 10 * kOddRegion) {
    std::string s;
    for (int i = 0; s.size() < size; ++i)
        s += "line " + std::to_string(i) + std::string(std::size_t(i % 37), 'x') +
             (i % 5 == 0 ? " caf\xc3\xa9 \xf0\x9f\x99\x82\r\n" : " \xe2\x82\xac\n");
    return s;
}

// The head of `file` loaded into `model`, as `encoding`.
void loadHead(TextModel& model, const ScratchFile& file, TextEncoding encoding = TextEncoding::Utf8) {
    const int fd = ::open(file.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    auto prepared = TextModel::prepareFileHead(fd, file.path(), identityOf(info), encoding, kTinyCache, kOddRegion);
    ASSERT_TRUE(prepared.ok()) << prepared.error().code();
    model.load(std::move(prepared).value());
}

void loadWhole(TextModel& model, const ScratchFile& file) { model_tests::loadOnDemand(model, file); }

std::vector<Piece> piecesOf(std::vector<ScannedRegion> regions) {
    std::vector<Piece> pieces;
    for (ScannedRegion& region : regions)
        pieces.insert(pieces.end(), region.pieces.begin(), region.pieces.end());
    return pieces;
}

// Everything a view asks of the lines agrees with the model loaded whole, line by line.
void expectSameLines(const TextModel& model, const TextModel& whole) {
    ASSERT_EQ(model.length(), whole.length());
    ASSERT_EQ(model.lineCount(), whole.lineCount());
    for (std::uint64_t line = 0; line < whole.lineCount(); line += 7) {
        ASSERT_EQ(model.lineStart(line), whole.lineStart(line)) << line;
        ASSERT_EQ(model.lineOf(whole.lineStart(line)), line);
    }
    EXPECT_EQ(model.text(0, model.length()), whole.text(0, whole.length()));
    EXPECT_EQ(model.lineBreaks(), whole.lineBreaks());
}

TEST(HeadFirst, ThePendingRestReadsAsLineBreaksAndSettlesInOrderIntoTheWholeText) {
    const std::string bytes = lines();
    const ScratchFile file(bytes);
    TextModel whole;
    loadWhole(whole, file);
    TextModel model;
    loadHead(model, file);

    ASSERT_FALSE(model.complete());
    EXPECT_EQ(model.byteSize(), bytes.size());
    const std::uint64_t front = model.pendingFrom();
    EXPECT_GE(front, kOddRegion);
    EXPECT_LE(front, kOddRegion + 4);
    // The head reads as in the whole text; the pending rest as line breaks, about as many as the head's
    // lines suggest.
    const std::uint64_t headEnd = model.positionOfByte(front);
    EXPECT_EQ(model.text(0, headEnd), whole.text(0, headEnd));
    EXPECT_EQ(model.text(headEnd, headEnd + 3), u"\n\n\n");
    const double estimate = double(model.lineCount()) / double(whole.lineCount());
    EXPECT_GT(estimate, 0.8);
    EXPECT_LT(estimate, 1.25);
    const std::uint64_t pendingLine = model.lineOf(headEnd) + 5;
    EXPECT_EQ(model.lineOf(model.lineStart(pendingLine)), pendingLine);
    // A line in the middle of the pending rest stands about as far into the file as it looks.
    const double middle = double(model.byteOf(model.lineStart(model.lineCount() / 2))) / double(bytes.size());
    EXPECT_NEAR(middle, 0.5, 0.1);
    EXPECT_TRUE(model.meetsPending(headEnd - 1, headEnd + 1));
    EXPECT_FALSE(model.meetsPending(0, headEnd - 1));
    // Nothing is edited or saved while bytes are pending.
    const std::uint64_t generation = model.generation();
    model.replace(0, 1, u"x", EditKind::Other, {});
    EXPECT_EQ(model.generation(), generation);
    EXPECT_FALSE(model.canUndo());
    EXPECT_EQ(model.save([](const char*, std::size_t) -> Result<void> { return {}; }).error().code(), EAGAIN);

    // Pieces that do not lie at the front or the back of the pending stretch are refused.
    IndexBuilder builder(model.original(), model.encoding(), kOddRegion, 1);
    ASSERT_TRUE(builder.wait(nullptr));
    ASSERT_EQ(builder.state(), IndexBuilder::State::Done);
    std::vector<ScannedRegion> ready = builder.takeReady();
    ASSERT_EQ(ready.size(), builder.regions() - 1);
    EXPECT_FALSE(model.settle(ready[1].pieces));
    // Settled a region at a time, the text is the file's as far as settled, whatever comes after.
    for (std::size_t i = 0; i < ready.size(); ++i) {
        ASSERT_TRUE(model.settle(ready[i].pieces)) << i;
        const std::uint64_t settled = model.complete() ? model.length() : model.positionOfByte(model.pendingFrom());
        EXPECT_EQ(model.positionOfByte(ready[i].to), settled);
        EXPECT_EQ(model.text(settled > 40 ? settled - 40 : 0, settled), whole.text(settled > 40 ? settled - 40 : 0, settled));
        EXPECT_EQ(model.lineOf(settled), whole.lineOf(settled));
    }
    ASSERT_TRUE(model.complete());
    expectSameLines(model, whole);
}

TEST(HeadFirst, TheEndSettledBeforeTheMiddleReadsAsTheFilesEnd) {
    const std::string bytes = lines();
    const ScratchFile file(bytes);
    TextModel whole;
    loadWhole(whole, file);
    TextModel model;
    loadHead(model, file);
    IndexBuilder builder(model.original(), model.encoding(), kOddRegion, 1);
    const std::size_t last = builder.regions() - 2;
    builder.stopAt(last);
    std::vector<Piece> end;
    for (std::size_t index = last; index < builder.regions(); ++index) {
        ScannedRegion region;
        ASSERT_TRUE(builder.scanHere(index, region).value());
        end.insert(end.end(), region.pieces.begin(), region.pieces.end());
    }
    ASSERT_TRUE(model.settle(end));
    ASSERT_FALSE(model.complete());
    // The end's text and its lines' lengths are the file's; their numbers are estimates.
    const std::uint64_t tail = 3000;
    EXPECT_EQ(model.text(model.length() - tail, model.length()), whole.text(whole.length() - tail, whole.length()));
    const std::uint64_t lastLine = model.lineCount() - 2;
    EXPECT_EQ(model.lineLength(lastLine), whole.lineLength(whole.lineCount() - 2));

    ASSERT_TRUE(builder.wait(nullptr));
    ASSERT_EQ(builder.state(), IndexBuilder::State::Done);
    std::vector<ScannedRegion> middle = builder.takeReady();
    ASSERT_EQ(middle.size(), last - 1);
    ASSERT_TRUE(model.settle(piecesOf(std::move(middle))));
    ASSERT_TRUE(model.complete());
    expectSameLines(model, whole);
}

TEST(HeadFirst, AByteNotUtf8FoundLateMakesTheFileReadAgainAsLatin1) {
    std::string bytes = lines();
    bytes[bytes.size() - 100] = '\xff';
    const ScratchFile file(bytes);
    TextModel model;
    loadHead(model, file);
    ASSERT_EQ(model.encoding(), TextEncoding::Utf8);
    {
        IndexBuilder builder(model.original(), model.encoding(), kOddRegion, 1);
        builder.wait(nullptr);
        EXPECT_EQ(builder.state(), IndexBuilder::State::NotUtf8);
        EXPECT_TRUE(builder.takeReady().empty());
    }
    loadHead(model, file, TextEncoding::Latin1);
    IndexBuilder builder(model.original(), TextEncoding::Latin1, kOddRegion, 1);
    builder.wait(nullptr);
    ASSERT_EQ(builder.state(), IndexBuilder::State::Done);
    ASSERT_TRUE(model.settle(piecesOf(builder.takeReady())));
    ASSERT_TRUE(model.complete());
    ASSERT_EQ(model.length(), bytes.size() - std::count(bytes.begin(), bytes.end(), '\r'));
    std::u16string latin1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            latin1 += u'\r';
        else
            latin1 += char16_t(static_cast<unsigned char>(bytes[i]));
    }
    EXPECT_EQ(model.text(0, model.length()), latin1);
}

TEST(HeadFirst, AFileChangedUnderneathStopsTheScanAsStale) {
    const struct {
        const char* name;
        std::function<void(const std::string& path, std::size_t size)> change;
    } cases[] = {
        {"cut short", [](const std::string& p, std::size_t size) { ASSERT_EQ(::truncate(p.c_str(), off_t(size / 2)), 0); }},
        {"rewritten in place",
         [](const std::string& p, std::size_t) {
             const int fd = ::open(p.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, "X", 1, 100), 1);
             const struct timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
             ::futimens(fd, later);
             ::close(fd);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = lines();
        const ScratchFile file(bytes);
        TextModel model;
        loadHead(model, file);
        c.change(file.path(), bytes.size());
        IndexBuilder builder(model.original(), model.encoding(), kOddRegion, 1);
        builder.wait(nullptr);
        EXPECT_EQ(builder.state(), IndexBuilder::State::Failed);
        EXPECT_EQ(builder.failure(), ESTALE);
        EXPECT_TRUE(builder.takeReady().empty());
        EXPECT_FALSE(model.complete());
    }
}

} // namespace
