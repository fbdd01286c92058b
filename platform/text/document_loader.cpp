#include "platform/text/document_loader.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace platform {

namespace {

// QPlainTextEdit's layout creates a line layout for every block (hundreds of bytes each, a million
// blocks in a large file) when its width changes, and when the first block it lays out is narrower
// than the width it assumes. Settle both while the document is still empty: deliver any resize the
// hidden widget still owes itself, and lay out the empty first block.
void settleLayoutBeforeBulkInsert(QPlainTextEdit& editor) {
    editor.ensurePolished();
    for (QWidget* widget : {static_cast<QWidget*>(&editor), editor.viewport()}) {
        if (!widget->testAttribute(Qt::WA_PendingResizeEvent))
            continue;
        QResizeEvent resize(widget->size(), QSize(-1, -1));
        QCoreApplication::sendEvent(widget, &resize);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    QTextDocument* document = editor.document();
    if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout()))
        layout->ensureBlockLayout(document->firstBlock());
}

bool isUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// Where the next chunk ends: after a line feed when there is one in reach; otherwise on a character
// boundary (back from the chunk's size, or on past it when the chunk holds no whole character), and
// never between CR and LF (each would make a line break of its own).
qsizetype chunkEnd(QByteArrayView bytes, qsizetype start, qsizetype chunkBytes) {
    const qsizetype size = bytes.size();
    qsizetype end = std::min(size, start + chunkBytes);
    if (end == size)
        return end;
    const qsizetype newline = bytes.sliced(start, end - start).lastIndexOf('\n');
    if (newline >= 0)
        return start + newline + 1;
    qsizetype boundary = end;
    while (boundary > start && isUtf8Continuation(bytes[boundary]))
        --boundary;
    if (boundary == start) {
        boundary = end;
        while (boundary < size && isUtf8Continuation(bytes[boundary]))
            ++boundary;
    }
    end = boundary;
    if (end < size && bytes[end - 1] == '\r' && bytes[end] == '\n')
        ++end;
    return end;
}

class BulkInsert {
public:
    explicit BulkInsert(QPlainTextEdit& editor)
        : m_editor(editor), m_document(*editor.document()), m_cursor(&m_document) {
        m_document.setUndoRedoEnabled(false);
        m_document.clear();
        settleLayoutBeforeBulkInsert(editor);
        m_cursor = QTextCursor(&m_document);
        m_cursor.beginEditBlock();
    }
    ~BulkInsert() {
        m_cursor.endEditBlock();
        m_document.setUndoRedoEnabled(true);
        m_editor.setTextCursor(QTextCursor(&m_document));
    }
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void insert(const QString& text) { m_cursor.insertText(text); }
    void restart() {
        m_cursor.select(QTextCursor::Document);
        m_cursor.removeSelectedText();
    }

private:
    QPlainTextEdit& m_editor;
    QTextDocument& m_document;
    QTextCursor m_cursor;
};

// Inserts the bytes as UTF-8; false (with a partial text inserted) at the first invalid sequence.
bool insertUtf8(BulkInsert& insert, QByteArrayView bytes, qsizetype chunkBytes) {
    // Chunks end on character boundaries, so each decodes on its own and a sequence cut off at the end
    // of the file counts as invalid.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString chunk;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = chunkEnd(bytes, start, chunkBytes);
        chunk.resize(end - start); // UTF-8 never decodes to more UTF-16 units than it has bytes
        QChar* written = decoder.appendToBuffer(chunk.data(), bytes.sliced(start, end - start));
        if (decoder.hasError())
            return false;
        chunk.truncate(written - chunk.constData());
        insert.insert(chunk);
        start = end;
    }
    return true;
}

void insertLatin1(BulkInsert& insert, QByteArrayView bytes, qsizetype chunkBytes) {
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = chunkEnd(bytes, start, chunkBytes);
        insert.insert(QString::fromLatin1(bytes.sliced(start, end - start)));
        start = end;
    }
}

} // namespace

TextEncoding loadBytesIntoEditor(QPlainTextEdit& editor, QByteArrayView bytes, qsizetype chunkBytes) {
    BulkInsert insert(editor);
    if (insertUtf8(insert, bytes, chunkBytes))
        return TextEncoding::Utf8;
    insert.restart();
    insertLatin1(insert, bytes, chunkBytes);
    return TextEncoding::Latin1;
}

void loadTextIntoEditor(QPlainTextEdit& editor, QStringView text) {
    BulkInsert insert(editor);
    insert.insert(text.toString());
}

} // namespace platform
