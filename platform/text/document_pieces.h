#pragma once
// A document's text read in place, as views into its piece table (no copy of the whole text).

#include <QStringView>

#include <cstdint>
#include <vector>

class QTextDocument;

namespace platform {

struct TextPiece {
    QStringView text;
    std::int64_t position; // of text's first character
};

// The document's text from `from` to `end` (document positions), in document order. Pieces that lie one
// after the other in the table's buffer, as a freshly loaded text does, come as one view. A line break
// reads in a view as the paragraph separator or as a line feed or carriage return (the document holds no
// CR or LF of its own), one character for one line break either way.
std::vector<TextPiece> documentPieces(const QTextDocument& document, std::int64_t from, std::int64_t end);

// The length of the document's text: its last character is the separator closing its last paragraph,
// which is no part of the text.
std::int64_t documentTextLength(const QTextDocument& document);

} // namespace platform
