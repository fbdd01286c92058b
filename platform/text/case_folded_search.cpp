#include "platform/text/case_folded_search.h"

#include <array>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

using FoldTable = std::array<char16_t, 0x10000>;

const FoldTable& foldTable() {
    static const std::unique_ptr<FoldTable> table = [] {
        auto built = std::make_unique<FoldTable>();
        for (std::size_t unit = 0; unit < built->size(); ++unit)
            (*built)[unit] = QChar(static_cast<char16_t>(unit)).toCaseFolded().unicode();
        return built;
    }();
    return *table;
}

// Every code unit that folds to `folded` ('k', 'K' and the Kelvin sign for 'k'); empty when there are
// more than a vector scan compares against.
struct UnitSet {
    static constexpr int kMax = 4;
    std::array<char16_t, kMax> units{};
    int count = 0;
};

UnitSet unitsFoldingTo(char16_t folded, const FoldTable& fold) {
    UnitSet set;
    for (std::size_t unit = 0; unit < fold.size(); ++unit) {
        if (fold[unit] != folded)
            continue;
        if (set.count == UnitSet::kMax)
            return {};
        set.units[set.count++] = static_cast<char16_t>(unit);
    }
    return set;
}

// Matches the whole word starting at pieces[piece].text[offset], reading on into later pieces.
bool matchesAt(const std::vector<TextPiece>& pieces, std::size_t piece, qsizetype offset, QStringView word,
               const FoldTable& fold) {
    for (QChar wanted : word) {
        while (offset == pieces[piece].text.size()) {
            if (++piece == pieces.size())
                return false;
            offset = 0;
        }
        if (fold[pieces[piece].text[offset].unicode()] != wanted.unicode())
            return false;
        ++offset;
    }
    return true;
}

// Scans one piece for a match starting in it; returns its offset in the piece or -1.
qsizetype findInPiece(const std::vector<TextPiece>& pieces, std::size_t piece, QStringView word,
                      const FoldTable& fold) {
    const QStringView text = pieces[piece].text;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype size = text.size();
    const qsizetype last = word.size() - 1;
    const char16_t first = word.front().unicode();
    qsizetype offset = 0;

#if defined(__SSE2__)
    // Eight positions at a time: the first and the last character of the word must both fit before the
    // whole word is compared (the pair rules out nearly every false start).
    const UnitSet firstUnits = unitsFoldingTo(first, fold);
    const UnitSet lastUnits = unitsFoldingTo(word.back().unicode(), fold);
    if (firstUnits.count > 0 && lastUnits.count > 0) {
        __m128i firstVectors[UnitSet::kMax];
        __m128i lastVectors[UnitSet::kMax];
        for (int i = 0; i < UnitSet::kMax; ++i) {
            firstVectors[i] = _mm_set1_epi16(static_cast<short>(firstUnits.units[i % firstUnits.count]));
            lastVectors[i] = _mm_set1_epi16(static_cast<short>(lastUnits.units[i % lastUnits.count]));
        }
        auto anyOf = [](__m128i block, const __m128i* vectors) {
            return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, vectors[0]), _mm_cmpeq_epi16(block, vectors[1])),
                                _mm_or_si128(_mm_cmpeq_epi16(block, vectors[2]), _mm_cmpeq_epi16(block, vectors[3])));
        };
        for (; offset + 8 + last <= size; offset += 8) {
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + offset));
            const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + offset + last));
            unsigned mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(anyOf(starts, firstVectors), anyOf(ends, lastVectors))));
            while (mask != 0) {
                const int lane = __builtin_ctz(mask) / 2;
                if (matchesAt(pieces, piece, offset + lane, word, fold))
                    return offset + lane;
                mask &= ~(3u << (lane * 2));
            }
        }
    }
#endif

    for (; offset < size; ++offset) {
        if (fold[units[offset]] == first && matchesAt(pieces, piece, offset, word, fold))
            return offset;
    }
    return -1;
}

} // namespace

char16_t foldCase(char16_t unit) { return foldTable()[unit]; }

QString searchableWord(QStringView word) {
    const FoldTable& fold = foldTable();
    QString searchable;
    searchable.reserve(word.size());
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t unit = word[i].unicode();
        if (unit == u'\r' || unit == u'\n') {
            if (unit == u'\r' && i + 1 < word.size() && word[i + 1] == u'\n')
                ++i;
            searchable.append(QChar::ParagraphSeparator);
            continue;
        }
        searchable.append(QChar(fold[unit]));
    }
    return searchable;
}

std::int64_t findFoldedInPieces(const std::vector<TextPiece>& pieces, QStringView searchable) {
    if (searchable.isEmpty())
        return -1;
    const FoldTable& fold = foldTable();
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
        const qsizetype offset = findInPiece(pieces, piece, searchable, fold);
        if (offset >= 0)
            return pieces[piece].position + offset;
    }
    return -1;
}

} // namespace platform
