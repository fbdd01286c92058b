/*
 * Single units and whole words fold through one table, built on first use and unchanged after
 * that, so a word folded here compares unit for unit with text folded through caseFoldTable().
 */
#include "platform/text/case_folded_search.h"

#include <array>
#include <memory>

namespace platform {

namespace {

using Table = std::array<char16_t, 0x10000>;

const Table& foldTable() {
    static const std::unique_ptr<Table> table = [] {
        auto built = std::make_unique<Table>();
        // The counter must be wider than char16_t, which would wrap to 0 after 0xFFFF and never
        // end the loop.
        for (std::size_t unit = 0; unit < built->size(); ++unit)
            (*built)[unit] = QChar(static_cast<char16_t>(unit)).toCaseFolded().unicode();
        (*built)[u'\n'] = QChar::ParagraphSeparator;
        (*built)[u'\r'] = QChar::ParagraphSeparator;
        return built;
    }();
    return *table;
}

} // namespace

text::FoldTable caseFoldTable() { return foldTable().data(); }

char16_t foldCase(char16_t unit) { return foldTable()[unit]; }

QString searchableWord(QStringView word) {
    const Table& fold = foldTable();
    QString searchable;
    searchable.reserve(word.size());
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t unit = word[i].unicode();
        // "a\r\nb" gives a, one separator, b; a CR that ends the word still becomes a separator.
        if (unit == u'\r' && i + 1 < word.size() && word[i + 1] == u'\n')
            continue; // the CR of a CR LF: the LF stands for the pair
        searchable.append(QChar(fold[unit]));
    }
    return searchable;
}

} // namespace platform
