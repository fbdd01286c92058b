#include "platform/text/text_search.h"

#include "platform/text/case_folded_search.h"

#include <QTextDocument>
#include <private/qtextdocument_p.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// The document's text from `from` to `end`, as views into its piece table in document order. Pieces that lie
// one after the other in the table's buffer (as a freshly loaded text does) are joined into one.
std::vector<TextPiece> piecesBetween(const QTextDocument& document, std::int64_t from, std::int64_t end) {
    const QTextDocumentPrivate* data = QTextDocumentPrivate::get(&document);
    const QString buffer = data->buffer(); // shares the buffer, copies nothing
    std::vector<TextPiece> pieces;
    for (auto it = data->find(static_cast<int>(from)); it != data->end() && it.position() < end; ++it) {
        const QTextFragmentData* fragment = *it;
        std::int64_t start = fragment->stringPosition;
        std::int64_t length = fragment->size_array[0];
        std::int64_t position = it.position();
        if (position < from) {
            start += from - position;
            length -= from - position;
            position = from;
        }
        length = std::min(length, end - position);
        if (length <= 0)
            continue;
        const QChar* begin = buffer.constData() + start;
        if (!pieces.empty() && pieces.back().text.data() + pieces.back().text.size() == begin) {
            pieces.back().text = QStringView(pieces.back().text.data(), pieces.back().text.size() + length);
            continue;
        }
        pieces.push_back({QStringView(begin, length), position});
    }
    return pieces;
}

} // namespace

TextRange findIgnoringCase(const QTextDocument& document, QStringView word, std::int64_t from) {
    const QString needle = searchableWord(word);
    // The document's last character is the separator closing its last paragraph, which is no part of
    // the text.
    const std::int64_t end = document.characterCount() - 1;
    if (needle.isEmpty() || from < 0 || from >= end)
        return {};
    const std::int64_t start = findFoldedInPieces(piecesBetween(document, from, end), needle);
    if (start < 0)
        return {};
    return {start, needle.size()};
}

} // namespace platform
