#pragma once
// Filling the box's document with a large text quickly and without a second copy of it: the bytes are
// decoded and inserted a few MiB at a time, in one edit block, with the undo history off.

#include "platform/text/text_codec.h"

#include <QByteArrayView>

class QPlainTextEdit;
class QStringView;

namespace platform {

// Replaces the editor's text with the decoded bytes: UTF-8 when they are valid UTF-8, Latin-1 otherwise.
// Returns the encoding used. The undo history is emptied and the caret stands at the start.
// `chunkBytes` is how much is decoded and inserted at a time.
constexpr qsizetype kLoadChunkBytes = 4 * 1024 * 1024;
TextEncoding loadBytesIntoEditor(QPlainTextEdit& editor, QByteArrayView bytes,
                                 qsizetype chunkBytes = kLoadChunkBytes);

// The same for text already decoded.
void loadTextIntoEditor(QPlainTextEdit& editor, QStringView text);

} // namespace platform
