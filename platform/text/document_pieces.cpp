#include "platform/text/document_pieces.h"

#include <QTextDocument>
#include <private/qtextdocument_p.h>

#include <algorithm>

namespace platform {

std::vector<TextPiece> documentPieces(const QTextDocument& document, std::int64_t from, std::int64_t end) {
    std::vector<TextPiece> pieces;
    if (from >= end)
        return pieces;
    const QTextDocumentPrivate* data = QTextDocumentPrivate::get(&document);
    const QString buffer = data->buffer(); // shares the buffer, copies nothing
    const QChar* bufferEnd = buffer.constData() + buffer.size();
    auto it = data->find(static_cast<int>(from));
    if (it == data->end())
        return pieces;
    // Each fragment's position follows from the one before it: asking the map for it walks up its tree,
    // which for the millions of fragments of a large text costs more than reading the text.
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
            // elsewhere; the line feed stands for the separator, so the piece goes on over it.
            const bool separatorOverLineFeed = length == 1 && *begin == QChar::ParagraphSeparator &&
                                               previousEnd < bufferEnd &&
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

std::int64_t documentTextLength(const QTextDocument& document) {
    return document.characterCount() - 1;
}

} // namespace platform
