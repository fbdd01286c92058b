#pragma once
// The rich-text box's document, without the toolkit: the file's bytes as loaded, never converted as a
// whole, and the edits as pieces over them and over a buffer of added bytes (see piece_tree.h).
//
// Positions count UTF-16 units, a line break being one position however it is spelled (see
// text_scan.h). Each line keeps its own line break; text put in takes the break of the line it goes
// into. Saving an unedited document writes the bytes it was loaded from.

#include "platform/core/result.h"
#include "platform/text/model/original_bytes.h"
#include "platform/text/model/piece_tree.h"
#include "platform/text/model/text_kinds.h"
#include "platform/text/model/text_snapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::text {

struct Selection {
    std::uint64_t anchor = 0;
    std::uint64_t position = 0;
    bool operator==(const Selection&) const = default;
};

// How an edit joins the undo history: typing in a row, or deleting in a row, is undone as one step.
enum class EditKind { Typing, Deleting, Other };

// A file's bytes made ready to be loaded: checked for UTF-8 and cut into counted pieces. Made by
// TextModel::prepare() or prepareFile(), which touch no model, so that they can run off the
// user-interface thread.
struct PreparedText {
    std::shared_ptr<const OriginalBytes> original;
    TextEncoding encoding = TextEncoding::Utf8;
    LineBreakStyle lineBreaks = LineBreakStyle::Lf;
    std::vector<Piece> pieces;
};

class TextModel {
public:
    TextModel();
    TextModel(const TextModel&) = delete;
    TextModel& operator=(const TextModel&) = delete;

    // Takes the file's bytes: UTF-8 when they are valid UTF-8, Latin-1 otherwise. The undo history
    // is emptied.
    void load(std::unique_ptr<char[]> bytes, std::size_t size) { load(prepare(std::move(bytes), size)); }
    // The same in two steps: the scan of the bytes (the whole cost, on any thread), then taking them.
    static PreparedText prepare(std::unique_ptr<char[]> bytes, std::size_t size);
    // The same for the open regular file `descriptor` (taken over), named `path`, as `identity` found it,
    // read on demand later (see original_bytes.h): the scan reads it once, on several threads, telling
    // `advanced` the bytes done, which stops it by returning false (Error::code() ECANCELED). A file
    // cut short or rewritten while read fails with ESTALE; a read error with its errno. The errors
    // carry no text: the caller names the file. `regionBytes` (0 for the usual) is how much of the file
    // one thread scans at a time.
    static Result<PreparedText> prepareFile(int descriptor, std::string path, const FileIdentity& identity,
                                            const std::function<bool(std::uint64_t)>& advanced,
                                            OriginalBytes::CacheShape shape = {}, std::size_t regionBytes = 0);
    // The head of the same file: its first `regionBytes` (0 for the usual) scanned here, the rest one
    // Pending piece whose lines are estimated from the head's, to be settled by the scan of the rest
    // (see index_builder.h). `encoding` is the one to read it in; UTF-8 falls back to Latin-1 when the
    // head is not valid UTF-8 (encoding tells which was taken).
    static Result<PreparedText> prepareFileHead(int descriptor, std::string path, const FileIdentity& identity,
                                                TextEncoding encoding, OriginalBytes::CacheShape shape = {},
                                                std::size_t regionBytes = 0);
    void load(PreparedText prepared);

    // A text loaded by its head is not complete while bytes of it are pending: they read as estimated
    // line breaks, and an edit, an undo or a save does nothing (save fails with EAGAIN) until they are
    // settled. There is at most one pending stretch, which settles from its front or from its back.
    bool complete() const { return m_pendingBytes == 0; }
    // The pending stretch's first byte and length (0 when complete).
    std::uint64_t pendingFrom() const { return m_pendingFrom; }
    std::uint64_t pendingBytes() const { return m_pendingBytes; }
    // True when the stretch between two positions meets pending bytes.
    bool meetsPending(std::uint64_t from, std::uint64_t to) const;
    // Puts scanned pieces of the file (in order, one after the other, as prepareFile() makes them) in
    // place of the pending bytes they cover, at the front or the back of the pending stretch; false,
    // changing nothing, when they are not there.
    bool settle(const std::vector<Piece>& pieces);
    // The byte offset of a position (the start of the character holding it), and the position of a byte.
    std::uint64_t byteOf(std::uint64_t position) const { return byteOfUnit(position); }
    std::uint64_t positionOfByte(std::uint64_t byte) const { return unitOfByte(byte); }
    // Replaces the whole text, each line break written in `lineBreaks` style; the encoding stays.
    void setText(std::u16string_view text, LineBreakStyle lineBreaks);

    TextEncoding encoding() const { return m_encoding; }
    // The spelling of the first line break of the text as loaded (LF when it had none).
    LineBreakStyle lineBreaks() const { return m_lineBreaks; }

    std::uint64_t length() const { return m_tree.total().units; }
    std::uint64_t byteSize() const { return m_tree.total().bytes; }
    std::uint64_t lineCount() const { return m_tree.total().breaks + 1; }
    // Moves on with every edit and every load, so that work done on a snapshot can tell whether the
    // text is still the one it was taken from.
    std::uint64_t generation() const { return m_generation; }
    std::uint64_t lineStart(std::uint64_t line) const;
    // The line's length without its line break.
    std::uint64_t lineLength(std::uint64_t line) const;
    std::uint64_t lineOf(std::uint64_t position) const;
    // The position itself, or the start of the character it falls inside; at most length().
    std::uint64_t characterStart(std::uint64_t position) const;
    // The text between two positions, line breaks spelled as they are in the document.
    std::u16string text(std::uint64_t from, std::uint64_t to) const;
    // The same written into a buffer of textBound() units (one per byte: an upper bound, found at the
    // cost of two lookups), so that a caller's own string is filled in one pass; returns the units
    // written.
    std::uint64_t textBound(std::uint64_t from, std::uint64_t to) const;
    std::size_t textInto(std::uint64_t from, std::uint64_t to, char16_t* out) const;
    // The stretch as it now stands, its text made later (see text_snapshot.h).
    TextSnapshot snapshot(std::uint64_t from, std::uint64_t to) const;

    // Replaces [from, to) with `text`, whose line breaks (LF, CR LF or CR) are written as the break of
    // the line at `from`. `before` is the selection to restore on undo. Returns the position after the
    // inserted text.
    std::uint64_t replace(std::uint64_t from, std::uint64_t to, std::u16string_view text, EditKind kind,
                          Selection before);
    // Ends the current typing or deleting step, so that the next edit is undone on its own.
    void closeUndoStep() { m_mergeable = false; }
    bool canUndo() const { return !m_undo.empty(); }
    // Undoes or redoes one step; returns the selection to show, nothing when there was no step.
    std::optional<Selection> undo();
    std::optional<Selection> redo();
    // The stretch [first, second) of the present text that undo() or redo() would replace; nothing when
    // there is no step.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> undoRange() const;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> redoRange() const;

    // The first position at or after `from` where `folded` (already folded by `fold`, line breaks as
    // U+2029) matches the text folded by `fold`; -1 when there is none.
    std::int64_t find(std::u16string_view folded, std::uint64_t from, FoldTable fold) const;

    // Passes the document's bytes to `write` in order, a part at a time: in the encoding it was loaded
    // in, or as UTF-8 when it was loaded as Latin-1 and now holds a character Latin-1 cannot.
    using WriteBytes = std::function<Result<void>(const char* bytes, std::size_t size)>;
    Result<void> save(const WriteBytes& write) const { return save(write, nullptr); }
    // The same, handing each stretch of a file loaded on demand that is saved unchanged to `copy`
    // (its offset in that file and its length) instead of reading it, so that it can be copied from
    // file to file without passing through this program.
    using CopyOriginal = std::function<Result<void>(std::uint64_t offset, std::uint64_t size)>;
    Result<void> save(const WriteBytes& write, const CopyOriginal& copy) const;

    // The loaded bytes, shared with snapshots.
    const std::shared_ptr<const OriginalBytes>& original() const { return m_original; }
    // True when save() writes every piece's bytes as they are (nothing transcoded), so that the file
    // written holds the document's bytes at the document's own offsets.
    bool savesVerbatim() const { return m_encoding == TextEncoding::Utf8; }
    // After a verbatim save into the file `source` stands for: the pieces point into it from now on,
    // so that the file loaded before can go. Undo keeps what it needs of the old file in memory, up to
    // a bound beyond which the undo history is emptied.
    void rebase(std::shared_ptr<const OriginalBytes> source);

private:
    struct UndoStep {
        std::uint64_t byte = 0;
        std::vector<Piece> removed;
        std::vector<Piece> inserted;
        Selection before;
        Selection after;
        EditKind kind = EditKind::Other;
    };

    const char* bytesOf(const Piece& piece) const;
    // What the first `local` bytes of a piece hold; a Pending piece's as it reads.
    Counts prefixCounts(const Piece& piece, std::uint64_t local) const;
    TextEncoding encodingOf(const Piece& piece) const;
    std::uint64_t byteOfUnit(std::uint64_t position) const;
    std::uint64_t unitOfByte(std::uint64_t byte) const;
    int byteAt(std::uint64_t byte) const; // -1 past the end
    std::vector<Piece> piecesBetween(std::uint64_t from, std::uint64_t to) const;
    static std::uint64_t bytesIn(const std::vector<Piece>& pieces);
    void replaceBytes(std::uint64_t from, std::uint64_t to, const std::vector<Piece>& inserted);
    void keepLineBreakWhole(std::uint64_t joint);
    Piece appendAdded(std::string_view bytes);
    std::string lineBreakAt(std::uint64_t position) const;
    static std::vector<Piece> piecesOf(const char* bytes, std::size_t size, Piece::Source source,
                                       TextEncoding encoding, std::uint64_t offset);
    bool mergeIntoLastStep(const UndoStep& step);

    // Shared with snapshots, which may outlive a load of another file.
    std::shared_ptr<const OriginalBytes> m_original;
    TextEncoding m_encoding = TextEncoding::Utf8;
    LineBreakStyle m_lineBreaks = LineBreakStyle::Lf;
    std::string m_added;
    PieceTree m_tree;
    std::vector<UndoStep> m_undo;
    std::vector<UndoStep> m_redo;
    bool m_mergeable = false;
    std::uint64_t m_pendingFrom = 0;
    std::uint64_t m_pendingBytes = 0;
    bool m_lineBreakSeen = true; // false while the text as scanned so far has no line break
    // The view asks for the caret's line several times a key; the last answer is kept until an edit.
    std::uint64_t m_generation = 0;
    mutable std::uint64_t m_lineOfGeneration = ~std::uint64_t(0);
    mutable std::uint64_t m_lineOfPosition = 0;
    mutable std::uint64_t m_lineOfLine = 0;
};

} // namespace platform::text
