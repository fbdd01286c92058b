#pragma once
// How a text file's bytes become the box's text and back. A file that is valid UTF-8 (the system's code
// page here) is read as UTF-8; any other file is read byte for byte as Latin-1, so that every byte maps to
// one character and saving writes the same bytes again. The line-break style of the file is kept beside
// the text so that the box can report its text the way the file spelled it.

#include "platform/text/model/text_kinds.h"

#include <QByteArray>
#include <QString>

namespace platform {

struct DecodedText {
    QString text; // line breaks as in the file
    TextEncoding encoding = TextEncoding::Utf8;
    LineBreakStyle lineBreaks = LineBreakStyle::Lf;
};

// Decodes a file's bytes (see above).
DecodedText decodeText(const QByteArray& bytes);

// The style of the first line break of the bytes (CR LF, a lone CR or LF); LF when there is none.
LineBreakStyle lineBreakStyleOf(QByteArrayView bytes);

// Encodes text for writing in the given encoding. Text holding a character that Latin-1 cannot hold is
// written as UTF-8 instead: the file changes its encoding rather than losing the character.
QByteArray encodeText(QStringView text, TextEncoding encoding);

} // namespace platform
