/*
 * Keeps a sequence of pieces in a binary tree ordered by position, where each node also holds the
 * summed counts of its subtree, so that one walk down finds a place by unit, byte or break. Nodes
 * live in one vector and refer to each other by index, with -1 for no child; freed indices are
 * handed out again. Edits go through replaceBytes, which splits the tree at both ends of the range
 * and merges the parts around the new pieces by priority. Whatever changes a node's piece or
 * children must then call update, from the bottom up, because lookups and splits steer by the sums
 * alone.
 */
#include "platform/text/model/piece_tree.h"

#include <algorithm>
#include <utility>

namespace platform::text {

namespace {
const Counts kNone{};
} // namespace

PieceTree::PieceTree(Bytes bytes, EncodingOf encoding) : m_bytes(std::move(bytes)), m_encoding(std::move(encoding)) {}

const Counts& PieceTree::sumOf(int node) const { return node < 0 ? kNone : m_nodes[node].sum; }

// Reads only the children's stored sums, so these must be right already.
void PieceTree::update(int node) {
    Node& n = m_nodes[node];
    Counts sum = sumOf(n.left);
    sum += n.piece.counts;
    sum += sumOf(n.right);
    n.sum = sum;
}

// Adding a node can move the whole vector: no reference to a node survives this call, and `piece`
// must not itself refer to one.
int PieceTree::newNode(const Piece& piece, std::uint32_t priority) {
    int index;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<int>(m_nodes.size());
        m_nodes.emplace_back();
    }
    Node& n = m_nodes[index];
    n = Node{};
    n.piece = piece;
    n.priority = priority;
    update(index);
    return index;
}

void PieceTree::freeTree(int node) {
    // Iterative: a degenerate tree must not overflow the stack.
    std::vector<int> pending{node};
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        if (n < 0)
            continue;
        // The children are queued before the index goes on the free list, where newNode may reset
        // it.
        pending.push_back(m_nodes[n].left);
        pending.push_back(m_nodes[n].right);
        m_free.push_back(n);
    }
}

// Builds the pieces [from, to) with the middle one as root: 7 pieces put number 3 on top and 1 and
// 5 below it, each level one priority lower.
int PieceTree::buildBalanced(const std::vector<Piece>& pieces, std::size_t from, std::size_t to,
                             std::uint32_t priority) {
    if (from >= to)
        return -1;
    const std::size_t middle = from + (to - from) / 2;
    const int node = newNode(pieces[middle], priority);
    const int left = buildBalanced(pieces, from, middle, priority - 1);
    const int right = buildBalanced(pieces, middle + 1, to, priority - 1);
    m_nodes[node].left = left;
    m_nodes[node].right = right;
    update(node);
    return node;
}

void PieceTree::assign(const std::vector<Piece>& pieces) {
    m_nodes.clear();
    // Old free indices would point into the cleared vector.
    m_free.clear();
    m_nodes.reserve(pieces.size() + 64);
    // A balanced tree whose priorities fall with depth keeps the heap order that later merges rely on.
    m_root = buildBalanced(pieces, 0, pieces.size(), 0xffffffffu);
}

// Joins two trees, all of `left` coming before all of `right` in the text. The root of higher
// priority stays on top and keeps its outer child, the other tree going down its inner side; on
// equal priorities the right root wins.
int PieceTree::merge(int left, int right) {
    if (left < 0)
        return right;
    if (right < 0)
        return left;
    if (m_nodes[left].priority > m_nodes[right].priority) {
        const int merged = merge(m_nodes[left].right, right);
        m_nodes[left].right = merged;
        update(left);
        return left;
    }
    const int merged = merge(left, m_nodes[right].left);
    m_nodes[right].left = merged;
    update(right);
    return right;
}

Piece PieceTree::subPiece(const Piece& piece, std::uint64_t from, std::uint64_t to) const {
    Piece part = piece;
    part.offset = piece.offset + from;
    // A Pending piece is not counted from its bytes: with 1000 bytes and 40 breaks, a part of 250
    // bytes is given 10.
    if (piece.source == Piece::Pending) {
        // An estimate: the share of the lines that the share of the bytes would hold.
        const double share = double(to - from) / double(std::max<std::uint64_t>(piece.counts.bytes, 1));
        part.counts = pendingCounts(to - from, static_cast<std::uint64_t>(double(piece.counts.breaks) * share));
        return part;
    }
    part.counts = countBytes(m_bytes(piece) + from, static_cast<std::size_t>(to - from), m_encoding(piece));
    return part;
}

// Cuts a subtree into its first `bytes` bytes and the rest, reusing its nodes. With 10 bytes on
// the left and 6 in the node, 10 or 16 falls between pieces and divides none of them here, while
// 13 cuts the node's piece into 3 and 3.
std::pair<int, int> PieceTree::split(int node, std::uint64_t bytes) {
    if (node < 0)
        return {-1, -1};
    const std::uint64_t leftBytes = sumOf(m_nodes[node].left).bytes;
    const std::uint64_t ownBytes = m_nodes[node].piece.counts.bytes;
    if (bytes <= leftBytes) {
        auto [a, b] = split(m_nodes[node].left, bytes);
        m_nodes[node].left = b;
        update(node);
        return {a, node};
    }
    if (bytes >= leftBytes + ownBytes) {
        auto [a, b] = split(m_nodes[node].right, bytes - leftBytes - ownBytes);
        m_nodes[node].right = a;
        update(node);
        return {node, b};
    }
    // The cut falls inside this piece: it keeps the first part, the second becomes a node of its own.
    const Piece whole = m_nodes[node].piece;
    const std::uint64_t cut = bytes - leftBytes;
    m_nodes[node].piece = subPiece(whole, 0, cut);
    const int second = newNode(subPiece(whole, cut, ownBytes), m_random());
    const int right = merge(second, m_nodes[node].right);
    // The old right subtree now belongs to `right`; left attached here, it would be in both trees.
    m_nodes[node].right = -1;
    update(node);
    return {node, right};
}

// Needs from <= to. Equal ends only insert, and an empty `inserted` only removes.
void PieceTree::replaceBytes(std::uint64_t from, std::uint64_t to, const std::vector<Piece>& inserted) {
    auto [left, rest] = split(m_root, from);
    // `rest` starts at `from`, so the second cut is measured from there: replacing [5, 8) cuts it
    // at 3.
    auto [removed, right] = split(rest, to - from);
    freeTree(removed);
    int middle = -1;
    for (const Piece& piece : inserted) {
        if (piece.counts.bytes > 0)
            middle = merge(middle, newNode(piece, m_random()));
    }
    m_root = merge(merge(left, middle), right);
}

// Going right takes off the units passed, so `units` stays relative to the subtree while `before`
// adds up from the start of the text. With pieces of 4 and 6 units, unit 7 gives the second piece,
// with 4 units before it.
PieceAt PieceTree::atUnit(std::uint64_t units) const {
    // A position at or past the end belongs to the last piece.
    if (units >= total().units)
        return total().bytes == 0 ? PieceAt{} : atByte(total().bytes - 1);
    Counts before;
    for (int node = m_root; node >= 0;) {
        const Node& n = m_nodes[node];
        const Counts& left = sumOf(n.left);
        if (units < left.units) {
            node = n.left;
            continue;
        }
        Counts through = before;
        through += left;
        if (units < left.units + n.piece.counts.units)
            return {node, n.piece, through};
        before = through;
        before += n.piece.counts;
        units -= left.units + n.piece.counts.units;
        node = n.right;
    }
    return {};
}

PieceAt PieceTree::atByte(std::uint64_t byte) const {
    PieceAt at;
    Counts before;
    for (int node = m_root; node >= 0;) {
        const Node& n = m_nodes[node];
        const Counts& left = sumOf(n.left);
        if (byte < left.bytes) {
            node = n.left;
            continue;
        }
        Counts through = before;
        through += left;
        // Remembered at each step not taken to the left, so that a byte past the end yields the
        // last piece; an empty tree yields a default PieceAt.
        at = {node, n.piece, through};
        if (byte < left.bytes + n.piece.counts.bytes)
            return at;
        before = through;
        before += n.piece.counts;
        byte -= left.bytes + n.piece.counts.bytes;
        node = n.right;
    }
    return at;
}

// Finds the piece holding a break, counted from 0. With 2, 0 and 3 breaks in three pieces, break 2
// is in the third; an index past the last break gives a default PieceAt.
PieceAt PieceTree::atBreak(std::uint64_t breakIndex) const {
    Counts before;
    for (int node = m_root; node >= 0;) {
        const Node& n = m_nodes[node];
        const Counts& left = sumOf(n.left);
        if (breakIndex < left.breaks) {
            node = n.left;
            continue;
        }
        Counts through = before;
        through += left;
        if (breakIndex < left.breaks + n.piece.counts.breaks)
            return {node, n.piece, through};
        before = through;
        before += n.piece.counts;
        breakIndex -= left.breaks + n.piece.counts.breaks;
        node = n.right;
    }
    return {};
}

// Here `byte` stays a position in the whole text and `before` is absolute too. Pieces ending at or
// before `byte` are passed over, and the one containing it is visited whole, with the counts
// before its own start. A false from `visit` ends the entire walk. `visit` must not edit the tree,
// as `n` is still read after it returns.
bool PieceTree::visitFrom(int node, std::uint64_t byte, Counts before,
                          const std::function<bool(const Piece&, const Counts&)>& visit) const {
    if (node < 0)
        return true;
    const Node& n = m_nodes[node];
    const Counts& left = sumOf(n.left);
    if (byte < before.bytes + left.bytes && !visitFrom(n.left, byte, before, visit))
        return false;
    before += left;
    if (byte < before.bytes + n.piece.counts.bytes && !visit(n.piece, before))
        return false;
    before += n.piece.counts;
    return visitFrom(n.right, byte, before, visit);
}

void PieceTree::forEachFrom(std::uint64_t byte,
                            const std::function<bool(const Piece&, const Counts& before)>& visit) const {
    visitFrom(m_root, byte, Counts{}, visit);
}

} // namespace platform::text
