#include "platform/text/document_file.h"

#include "platform/text/document_pieces.h"
#include "platform/text/text_encoder.h"
#include "platform/text/text_file.h"

#include <algorithm>
#include <future>
#include <memory>

namespace platform {

namespace {

// The document is read a window at a time and encoded a chunk at a time; reading the next window, encoding
// and writing the chunk before run on three threads.
constexpr std::int64_t kWindowCharacters = 4 * 1024 * 1024;
constexpr qsizetype kChunkUnits = 1024 * 1024; // at most 3 MiB of bytes
// Where no thread can be started, the work runs when its result is asked for instead.
constexpr std::launch kOnAnotherThread = std::launch::async | std::launch::deferred;

std::vector<TextPiece> windowAt(const QTextDocument& document, std::int64_t start, std::int64_t end) {
    return documentPieces(document, start, std::min(end, start + kWindowCharacters));
}

bool fitsLatin1(const QTextDocument& document) {
    const std::int64_t end = documentTextLength(document);
    for (std::int64_t start = 0; start < end; start += kWindowCharacters) {
        for (const TextPiece& piece : windowAt(document, start, end)) {
            if (!fitsLatin1AsDocumentText(piece.text))
                return false;
        }
    }
    return true;
}

// Two buffers: one filled while the other is written on a second thread.
class DoubleBufferedWriter {
public:
    explicit DoubleBufferedWriter(const WriteBytes& write) : m_write(write) {
        for (auto& buffer : m_buffers)
            buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(kCapacity));
        m_out = m_buffers[0].get();
    }
    ~DoubleBufferedWriter() {
        if (m_pending.valid())
            m_pending.wait(); // the write still reads a buffer
    }
    DoubleBufferedWriter(const DoubleBufferedWriter&) = delete;
    DoubleBufferedWriter& operator=(const DoubleBufferedWriter&) = delete;

    // Room in the buffer being filled for at least `bytes`, handing the buffer to the writer first when
    // it has less.
    Result<char*> roomFor(qsizetype bytes) {
        if (m_buffers[m_filling].get() + kCapacity - m_out < bytes)
            TRY_VOID(handOver());
        return m_out;
    }
    void filledTo(char* end) { m_out = end; }
    Result<void> finish() {
        TRY_VOID(handOver());
        return waitForWrite();
    }

private:
    static constexpr qsizetype kCapacity = TextEncoder::maxBytesFor(kChunkUnits);

    Result<void> waitForWrite() {
        if (!m_pending.valid())
            return {};
        return m_pending.get();
    }
    Result<void> handOver() {
        TRY_VOID(waitForWrite());
        const QByteArrayView filled(m_buffers[m_filling].get(), m_out - m_buffers[m_filling].get());
        m_pending = std::async(kOnAnotherThread, m_write, filled);
        m_filling = 1 - m_filling;
        m_out = m_buffers[m_filling].get();
        return {};
    }

    const WriteBytes& m_write;
    std::unique_ptr<char[]> m_buffers[2];
    int m_filling = 0;
    char* m_out = nullptr;
    std::future<Result<void>> m_pending;
};

} // namespace

Result<void> writeDocumentFile(const QString& path, const QTextDocument& document, TextEncoding encoding,
                               LineBreakStyle lineBreaks) {
    if (encoding == TextEncoding::Latin1 && !fitsLatin1(document))
        encoding = TextEncoding::Utf8;

    return writeFileReplacing(path, [&](const WriteBytes& write) -> Result<void> {
        DoubleBufferedWriter writer(write);
        TextEncoder encoder(encoding, lineBreaks);
        const std::int64_t end = documentTextLength(document);
        // The next window is read on a second thread while this one is encoded (the document is only
        // read, by both).
        std::future<std::vector<TextPiece>> nextWindow =
            std::async(kOnAnotherThread, windowAt, std::cref(document), 0, end);
        for (std::int64_t start = 0; start < end; start += kWindowCharacters) {
            const std::vector<TextPiece> pieces = nextWindow.get();
            if (start + kWindowCharacters < end)
                nextWindow = std::async(kOnAnotherThread, windowAt, std::cref(document),
                                        start + kWindowCharacters, end);
            for (const TextPiece& piece : pieces) {
                for (qsizetype offset = 0; offset < piece.text.size();) {
                    const qsizetype units = std::min(kChunkUnits, piece.text.size() - offset);
                    char* out = TRY(writer.roomFor(TextEncoder::maxBytesFor(units)));
                    writer.filledTo(encoder.encode(piece.text.sliced(offset, units), out));
                    offset += units;
                }
            }
        }
        writer.filledTo(encoder.finish(TRY(writer.roomFor(TextEncoder::maxBytesFor(0)))));
        return writer.finish();
    });
}

} // namespace platform
