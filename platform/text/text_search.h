#pragma once
// Searching a document's text, kept apart from the widget so that it is tested without a window.
// The search reads the document in place (no copy of the whole text) and ignores letter case through a
// simple case-folding table of the Basic Multilingual Plane.

#include <QString>

#include <cstdint>

class QTextDocument;

namespace platform {

// A stretch of a document: its first position and its length in document characters.
struct TextRange {
    std::int64_t start = -1;
    std::int64_t length = 0;
    bool found() const { return start >= 0; }
};

// The first occurrence of `word` starting at or after position `from`, ignoring letter case and
// matching inside words; not found when there is none or `word` is empty. A line break of the document
// matches a line break in `word` in any style ("\n", "\r\n" or "\r").
TextRange findIgnoringCase(const QTextDocument& document, QStringView word, std::int64_t from);

} // namespace platform
