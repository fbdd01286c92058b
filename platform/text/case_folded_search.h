#pragma once
// Letter case as the box's Find ignores it: a simple case-folding table of the Basic Multilingual
// Plane, in which CR and LF fold to the paragraph separator, so that a line break in the word matches a
// line break in the text however either is spelled.

#include "platform/text/model/text_model.h"

#include <QString>
#include <QStringView>

namespace platform {

// The table itself (65,536 entries), for the text model's search.
text::FoldTable caseFoldTable();

// A UTF-16 unit's simple case folding (capitals and small letters fold alike).
char16_t foldCase(char16_t unit);

// The word as the search compares it: folded, each line break ("\r\n", "\n" or "\r") one paragraph
// separator.
QString searchableWord(QStringView word);

} // namespace platform
