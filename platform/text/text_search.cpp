#include "platform/text/text_search.h"

#include "platform/text/case_folded_search.h"
#include "platform/text/document_pieces.h"

#include <algorithm>

namespace platform {

namespace {

// The document is searched a window at a time, so that a match near the start is found without reading
// the rest; windows overlap by the word's length less one, so no match is lost between them.
constexpr std::int64_t kWindowCharacters = 4 * 1024 * 1024;

} // namespace

TextRange findIgnoringCase(const QTextDocument& document, QStringView word, std::int64_t from) {
    const QString needle = searchableWord(word);
    const std::int64_t end = documentTextLength(document);
    if (needle.isEmpty() || from < 0 || from >= end)
        return {};
    const std::int64_t window = std::max<std::int64_t>(kWindowCharacters, 2 * needle.size());
    for (std::int64_t start = from;; start += window - (needle.size() - 1)) {
        const std::int64_t windowEnd = std::min(end, start + window);
        const std::int64_t found = findFoldedInPieces(documentPieces(document, start, windowEnd), needle);
        if (found >= 0)
            return {found, needle.size()};
        if (windowEnd == end)
            return {};
    }
}

} // namespace platform
