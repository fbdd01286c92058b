#pragma once
// The search itself, on text given as pieces (views with their positions), ignoring letter case by a
// simple case-folding table of the Basic Multilingual Plane. A match may run across pieces.

#include "platform/text/document_pieces.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace platform {

// A QChar's simple case folding (capitals and small letters fold alike); CR and LF fold to the
// paragraph separator, as the document's only line break.
char16_t foldCase(char16_t unit);

// The word as the search compares it: folded, each line break ("\r\n", "\n" or "\r") as the document's
// paragraph separator.
QString searchableWord(QStringView word);

// Position of the first occurrence of the searchable word in the pieces, compared folded; -1 if none.
std::int64_t findFoldedInPieces(const std::vector<TextPiece>& pieces, QStringView searchable);

} // namespace platform
