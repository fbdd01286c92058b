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
    auto it = data->find(static_cast<int>(from));
    if (it == data->end())
        return pieces;
    // Each fragment's position follows from the one before it: asking the map for it walks up its tree,
    // which for the millions of fragments of a large text costs more than the search itself.
    std::int64_t nextPosition = it.position();
    for (; it != data->end() && nextPosition < end; ++it) {
        const QTextFragmentData* fragment = *it;
        std::int64_t start = fragment->stringPosition;
        std::int64_t length = fragment->size_array[0];
        std::int64_t position = nextPosition;
        nextPosition += length;
        if (position < from) {
            start += from - position;
            length -= from - position;
            position = from;
        }
        length = std::min(length, end - position);
        if (length <= 0)
            continue;
        const QChar* begin = buffer.constData() + start;
        if (!pieces.empty()) {
            QStringView& previous = pieces.back().text;
            const QChar* previousEnd = previous.data() + previous.size();
            // Inserted text stays in the buffer with its line feeds, each line break's separator kept
            // elsewhere; the line feed reads the same as the separator (see foldCase), so the piece
            // goes on over it.
            const bool separatorOverLineFeed = length == 1 && *begin == QChar::ParagraphSeparator &&
                                               previousEnd < buffer.constData() + buffer.size() &&
                                               (*previousEnd == u'\n' || *previousEnd == u'\r');
            if (previousEnd == begin || separatorOverLineFeed) {
                previous = QStringView(previous.data(), previous.size() + length);
                continue;
            }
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
