// Fuzz target for the text model's edit sequences: the input is a file's bytes and a list of edits,
// undos, redos and searches; after each, the model must answer as the naive byte-string reference does
// (text, lines, saved bytes, search), and never read or write out of bounds.
//
// Input: one byte N, then N bytes of file content (any bytes: valid or not UTF-8), then operations of
// four bytes each: kind, from, to (positions modulo the length + 1), and what to insert.
#include "../text/model/reference_text.h"

#include "platform/text/model/text_model.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace platform::text;
using model_tests::ReferenceText;
using model_tests::spelling;

namespace {

const char16_t* fold() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (std::uint32_t u = 0; u < t.size(); ++u)
            t[u] = char16_t(u >= 'A' && u <= 'Z' ? u + 32 : u);
        t[u'\r'] = t[u'\n'] = 0x2029;
        return t;
    }();
    return table.data();
}

const std::u16string kPieces[] = {u"a", u"Z", u"\u00e9", u"\u20ac", u"\U0001F600", u"\n", u"\r\n", u"\r",
                                  u"\u2029", std::u16string(1, u'\0'), u"\xd800", u"word "};

// A difference from the reference stops the run, naming the check.
#define check(condition)                                                                                    \
    do {                                                                                                    \
        if (!(condition)) {                                                                                 \
            std::fprintf(stderr, "text model differs from the reference: %s (line %d)\n", #condition, __LINE__); \
            std::abort();                                                                                   \
        }                                                                                                   \
    } while (false)

void expectSame(const TextModel& model, const ReferenceText& reference) {
    check(model.length() == reference.length());
    if (model.text(0, model.length()) != reference.text()) {
        for (const std::u16string& text : {model.text(0, model.length()), reference.text()}) {
            for (char16_t unit : text)
                std::fprintf(stderr, "%04x ", unsigned(unit));
            std::fprintf(stderr, "\n");
        }
    }
    check(model.text(0, model.length()) == reference.text());
    const std::vector<std::uint64_t> starts = reference.lineStarts();
    check(model.lineCount() == starts.size());
    for (std::size_t line = 0; line < starts.size(); ++line)
        check(model.lineStart(line) == starts[line]);
    std::string saved;
    check(model.save([&](const char* bytes, std::size_t size) -> Result<void> {
                   saved.append(bytes, size);
                   return {};
               }).ok());
    check(saved == reference.saved());
}

// The file's bytes handed over in memory, or read from a file of their own through the least cache.
bool load(TextModel& model, const std::string& file, bool onDemand) {
    if (!onDemand) {
        auto bytes = std::make_unique<char[]>(file.size() + 1);
        std::memcpy(bytes.get(), file.data(), file.size());
        model.load(std::move(bytes), file.size());
        return true;
    }
    const int fd = ::memfd_create("fuzz-text", 0);
    if (fd < 0 || ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        std::perror("memfd");
        std::abort();
    }
    struct stat info {};
    ::fstat(fd, &info);
    auto prepared = TextModel::prepareFile(fd, "/proc/self/fd/" + std::to_string(fd), identityOf(info), nullptr,
                                           {OriginalBytes::kLongestPiece, 1}, 7);
    if (!prepared.ok())
        return false; // not text: refused as a file read whole is
    model.load(std::move(prepared).value());
    return true;
}

void runOnce(const std::uint8_t* data, std::size_t size, bool onDemand) {
    const std::size_t fileSize = std::min<std::size_t>(data[0], size - 1);
    const std::string file(reinterpret_cast<const char*>(data + 1), fileSize);
    TextModel model;
    if (!load(model, file, onDemand))
        return;
    ReferenceText reference(file, model.encoding());
    std::vector<ReferenceText> undone, redone;
    expectSame(model, reference);

    for (std::size_t at = 1 + fileSize; at + 4 <= size; at += 4) {
        const std::uint8_t kind = data[at] % 8;
        const std::uint64_t length = model.length();
        const std::uint64_t from = data[at + 1] % (length + 1);
        const std::uint64_t to = std::min(length, from + data[at + 2] % 8);
        if (kind < 4) {
            std::u16string text;
            for (std::uint8_t n = data[at + 3] % 4, i = 0; i < n; ++i)
                text += kPieces[(data[at + 3] / 4 + i) % std::size(kPieces)];
            if (reference.byteOf(from) == reference.byteOf(kind == 0 ? from : to) && text.empty())
                continue;
            undone.push_back(reference);
            redone.clear();
            const std::uint64_t caret = model.replace(from, kind == 0 ? from : to, text, EditKind::Other, {});
            check(caret == reference.replace(from, kind == 0 ? from : to, text, spelling(model.lineBreaks())));
        } else if (kind == 4) {
            check(model.undo().has_value() == !undone.empty());
            if (!undone.empty()) {
                redone.push_back(reference);
                reference = undone.back();
                undone.pop_back();
            }
        } else if (kind == 5) {
            check(model.redo().has_value() == !redone.empty());
            if (!redone.empty()) {
                undone.push_back(reference);
                reference = redone.back();
                redone.pop_back();
            }
        } else {
            // Search for a stretch of the text itself, and for a piece of the alphabet.
            std::u16string word = reference.text().substr(std::min<std::size_t>(from, reference.text().size()), data[at + 2] % 4);
            if (kind == 7)
                word = kPieces[data[at + 3] % std::size(kPieces)];
            std::u16string folded;
            for (std::size_t i = 0; i < word.size(); ++i) {
                if (word[i] == u'\r' && i + 1 < word.size() && word[i + 1] == u'\n')
                    continue;
                folded.push_back(fold()[word[i]]);
            }
            check(model.find(folded, to, fold()) == reference.find(folded, to, fold()));
        }
        expectSame(model, reference);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096)
        return 0;
    for (const bool onDemand : {false, true})
        runOnce(data, size, onDemand);
    return 0;
}
