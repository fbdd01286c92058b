// The box's search and save read its model's pieces in place. After loads and edits (inserts, deletes,
// undo, redo) their results must equal those of the plain text: a naive search over Text() with the
// toolkit's folding, and encodeText() of Text().
#include "platform/text/case_folded_search.h"
#include "platform/text/model/text_model.h"
#include "platform/text/text_codec.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace platform;
using platform::text::EditKind;
using platform::text::TextModel;

namespace {

// Runs the same checks over each pairing of a loaded file and an edit, comparing the model with
// results worked out from its plain text. forEachEditedModel loads a fresh model, applies the edit
// and hands it to the check. The search check compares find with naiveFind from each start
// position, and the save check compares the bytes written with encodeText. textOf copies the
// model's text out, so both sides start from the same content.
QString textOf(const TextModel& model) {
    const std::u16string text = model.text(0, model.length());
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// The view borrows the string's memory, so the QString has to stay alive and unchanged while it is
// used.
std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
}

// The oracle, written apart from the search under test: a scan of the plain text, code unit by code
// unit, comparing each unit's simple case folding, every line break (of the text and of the word) as
// one "\n" (a CR LF is one position).
std::int64_t naiveFind(QString text, QString word, std::int64_t from) {
    // CR LF is replaced before the lone CR; the other way round it would become two breaks and
    // shift the later positions.
    for (QString* s : {&text, &word})
        s->replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (word.isEmpty())
        return -1;
    // Positions count in the text with its breaks already folded, so in "a\r\nb" the "b" is at 2.
    // The loop condition keeps at + matched inside the text.
    for (qsizetype at = from; at + word.size() <= text.size(); ++at) {
        qsizetype matched = 0;
        while (matched < word.size() && text[at + matched].toCaseFolded() == word[matched].toCaseFolded())
            ++matched;
        if (matched == word.size())
            return at;
    }
    return -1;
}

using Edit = std::function<void(TextModel&)>;

void insertAt(TextModel& m, std::uint64_t position, const QString& text) {
    // Clamped to the length, so that one list of edits also suits the short loads.
    position = std::min(position, m.length());
    m.replace(position, position, view(text), EditKind::Other, {});
}

void removeBetween(TextModel& m, std::uint64_t from, std::uint64_t to) {
    // With both ends beyond the text, the range becomes empty and nothing is removed.
    m.replace(std::min(from, m.length()), std::min(to, m.length()), {}, EditKind::Other, {});
}

struct EditCase {
    const char* name;
    Edit edit;
};

// The edits are meant to leave the text in several pieces, or to take it there and back through
// undo. The line separator and the euro sign do not exist in Latin-1, so that edit also tests
// saving characters the loaded file's encoding may lack.
const EditCase kEdits[] = {
    {"as loaded", [](TextModel&) {}},
    {"insert with line breaks in the middle", [](TextModel& m) { insertAt(m, 8, QStringLiteral("XY\nab\r\ncd\rEF")); }},
    {"delete across line breaks", [](TextModel& m) { removeBetween(m, 5, 17); }},
    {"insert at the start, undone",
     [](TextModel& m) {
         insertAt(m, 0, QStringLiteral("new\nstart "));
         m.undo();
     }},
    {"delete, undone and redone",
     [](TextModel& m) {
         removeBetween(m, 3, 12);
         m.undo();
         m.redo();
     }},
    {"typed a character at a time",
     [](TextModel& m) {
         // Each position counts in the text as already lengthened by the earlier insertions, so 9,
         // 10 and 11 put three in a row.
         for (std::uint64_t position : {1, 4, 9, 10, 11, 20, 33})
             insertAt(m, position, QStringLiteral("q"));
     }},
    {"line separator and euro sign",
     [](TextModel& m) { insertAt(m, 6, QString(QChar::LineSeparator) + QStringLiteral("€")); }},
    {"everything replaced, undone",
     [](TextModel& m) {
         removeBetween(m, 0, m.length());
         insertAt(m, 0, QStringLiteral("new\ntext"));
         // Removal and insertion are two steps, so it takes two undos to get back to the loaded
         // text.
         m.undo();
         m.undo();
     }},
    {"emptied", [](TextModel& m) { removeBetween(m, 0, m.length()); }},
};

struct LoadCase {
    const char* name;
    QByteArray bytes;
};

// Each F0 9F 98 80 is one character of two UTF-16 units. The literal is split before "b" because a
// hex escape would otherwise take the "b" as a further digit. The bytes of the last entry are not
// valid UTF-8.
const LoadCase kLoads[] = {
    {"UTF-8, mixed breaks", "Alpha beta\nGamma DELTA\r\nepsilon\n\nzeta \xc3\x89ta theta\n"},
    {"CR line breaks", "one\rtwo\r\rthree four five six seven eight nine\r"},
    {"surrogate pairs",
     "a\xf0\x9f\x98\x80"
     "b\n\xf0\x9f\x98\x80\xf0\x9f\x98\x80 Quetzalcoatl\n"},
    {"Latin-1", "caf\xe9 \xff\nNa\xefve r\xe9sum\xe9\n\xb5 end"},
};

void forEachEditedModel(const std::function<void(const TextModel&, const std::string&)>& check) {
    for (const LoadCase& load : kLoads) {
        for (const EditCase& edit : kEdits) {
            TextModel model;
            // The model takes over the buffer it loads, so each model gets its own copy of the
            // bytes.
            auto bytes = std::make_unique<char[]>(std::size_t(load.bytes.size()));
            std::memcpy(bytes.get(), load.bytes.constData(), std::size_t(load.bytes.size()));
            model.load(std::move(bytes), std::size_t(load.bytes.size()));
            edit.edit(model);
            check(model, std::string(load.name) + ", " + edit.name);
        }
    }
}

TEST(EditedDocument, FindEqualsANaiveSearchOfTheText) {
    forEachEditedModel([](const TextModel& model, const std::string& name) {
        const QString text = textOf(model);
        QString plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList words = {QStringLiteral("ALPHA"),        QStringLiteral("a\nG"), QStringLiteral("e\r\n"),
                             QStringLiteral("quetzalcoatl"), QStringLiteral("\n\n"), QStringLiteral("ÉTA")};
        // The lengths run 1, 2, 3 and start over: start 0 takes one unit, 4 takes two, 8 takes
        // three, 12 one again. Upper case makes a match depend on folding, and the loop condition
        // keeps each slice whole.
        for (qsizetype start = 0; start + 3 <= plain.size(); start += 4)
            words.append(plain.mid(start, 1 + start % 3).toUpper()); // across pieces and line breaks
        for (const QString& word : words) {
            const QString needle = searchableWord(word);
            // The last start is the end of the text itself, where no word has room and both sides
            // must say -1.
            for (std::int64_t from = 0; from <= std::int64_t(model.length()); ++from) {
                // A failed ASSERT leaves only this lambda, so the remaining models are still
                // checked.
                ASSERT_EQ(model.find(view(needle), std::uint64_t(from), caseFoldTable()), naiveFind(text, word, from))
                    << name << ": \"" << word.toStdString() << "\" from " << from;
            }
        }
    });
}

TEST(EditedDocument, SavingWritesTheTextInTheFilesEncoding) {
    forEachEditedModel([](const TextModel& model, const std::string& name) {
        QByteArray saved;
        ASSERT_TRUE(model
                        .save([&](const char* bytes, std::size_t size) -> Result<void> {
                            // The text may arrive in several calls; joined in order they must give
                            // the whole file.
                            saved.append(bytes, qsizetype(size));
                            return {};
                        })
                        .ok());
        EXPECT_EQ(saved, encodeText(textOf(model), model.encoding())) << name;
    });
}

} // namespace
