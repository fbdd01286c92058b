#pragma once
// Saving a document's text as a file, straight from the document's storage: the text is encoded and
// written about a MiB at a time (see text_file.h for how the file is replaced).

#include "platform/core/result.h"
#include "platform/text/text_codec.h"

#include <QString>

class QTextDocument;

namespace platform {

// Writes the document's text with each line break in `lineBreaks` style, in `encoding`; text holding a
// character that Latin-1 cannot hold is written as UTF-8 instead (as encodeText() does). No line end is
// added.
Result<void> writeDocumentFile(const QString& path, const QTextDocument& document, TextEncoding encoding,
                               LineBreakStyle lineBreaks);

} // namespace platform
