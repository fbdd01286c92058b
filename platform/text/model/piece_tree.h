#pragma once
// The document's pieces in order, in a balanced tree (a treap) that sums each subtree's counts, so that
// finding a position, a line or a byte and cutting or joining the sequence there costs the logarithm of
// the number of pieces, whatever the document's size.

#include "platform/text/model/text_scan.h"

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace platform::text {

// A stretch of one of the model's two buffers: the file's bytes as loaded, or the bytes added since. A
// Pending piece stands for file bytes not scanned yet: its byte count is exact, its other counts are
// an estimate, and until it is replaced it reads as that many line breaks (see text_model.h).
struct Piece {
    enum Source : std::uint8_t { Original, Added, Pending };
    Source source = Original;
    std::uint64_t offset = 0; // in its buffer
    Counts counts;            // counts.bytes is its length
};

// Where something was found: the piece and what comes before it in the document.
struct PieceAt {
    int node = -1;
    Piece piece;
    Counts before;
    bool found() const { return node >= 0; }
};

class PieceTree {
public:
    // Reads a piece's bytes and encoding (for counting the two halves of a cut piece).
    using Bytes = std::function<const char*(const Piece&)>;
    using EncodingOf = std::function<TextEncoding(const Piece&)>;
    PieceTree(Bytes bytes, EncodingOf encoding);

    // Replaces everything with these pieces, in order.
    void assign(const std::vector<Piece>& pieces);
    Counts total() const { return m_root < 0 ? Counts{} : m_nodes[m_root].sum; }

    // The piece holding position `units` (the last piece for the end), or the one holding the byte, or
    // the n-th line break.
    PieceAt atUnit(std::uint64_t units) const;
    PieceAt atByte(std::uint64_t byte) const;
    PieceAt atBreak(std::uint64_t n) const;

    // Removes the bytes [from, to) and puts `inserted` (pieces, in order) in their place. Both ends are
    // on character boundaries and never between CR and LF.
    void replaceBytes(std::uint64_t from, std::uint64_t to, const std::vector<Piece>& inserted);

    // Calls `visit` for each piece holding bytes from `byte` on, in order, with the bytes before it,
    // until it returns false.
    void forEachFrom(std::uint64_t byte, const std::function<bool(const Piece&, const Counts& before)>& visit) const;

private:
    struct Node {
        Piece piece;
        Counts sum;
        std::uint32_t priority = 0;
        int left = -1, right = -1;
    };
    const Counts& sumOf(int node) const;
    void update(int node);
    int newNode(const Piece& piece, std::uint32_t priority);
    void freeTree(int node);
    int merge(int left, int right);
    // Splits at a byte: the left part holds exactly `bytes` bytes.
    std::pair<int, int> split(int node, std::uint64_t bytes);
    Piece subPiece(const Piece& piece, std::uint64_t from, std::uint64_t to) const;
    int buildBalanced(const std::vector<Piece>& pieces, std::size_t from, std::size_t to, std::uint32_t priority);
    bool visitFrom(int node, std::uint64_t byte, Counts before,
                   const std::function<bool(const Piece&, const Counts&)>& visit) const;

    Bytes m_bytes;
    EncodingOf m_encoding;
    std::vector<Node> m_nodes;
    std::vector<int> m_free;
    int m_root = -1;
    std::minstd_rand m_random{12345};
};

} // namespace platform::text
