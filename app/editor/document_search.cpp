#include "app/editor/document_search.h"

#include "platform/forms/long_operation.h"
#include "platform/text/case_folded_search.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"

#include <chrono>
#include <optional>

namespace vostrel {

namespace {

// Up to this many bytes the whole search takes about a millisecond: no thread, no progress, no wait.
constexpr std::uint64_t kInstantBytes = 4 * 1024 * 1024;

std::u16string_view units(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

// The first match at or after `minimum` in the snapshot.
platform::Result<std::int64_t> search(const platform::text::TextSnapshot& snapshot, std::uint64_t minimum,
                                      const QString& folded, const QString& description, QWidget* parent) {
    const platform::text::FoldTable fold = platform::caseFoldTable();
    const std::uint64_t size = snapshot.byteSize();
    if (size <= kInstantBytes)
        return *snapshot.findFrom(units(folded), minimum, fold);

    std::optional<std::int64_t> found;
    const auto run = [&](platform::fs::Progress& progress) -> platform::Result<void> {
        found = snapshot.findFrom(units(folded), minimum, fold, [&progress](std::uint64_t searched) {
            progress.advanced(searched, 0);
            return !progress.cancelRequested();
        });
        if (!found)
            return platform::Error::cancelled();
        progress.advanced(size, 1);
        return {};
    };
    // The whole of the work is known at once: the dialog can show a share and the time left from the start.
    const auto count = [size](platform::WorkTally& tally, const std::atomic<bool>&) {
        tally.bytes.store(size);
        tally.items.store(1);
        tally.complete.store(true);
    };
    const platform::Result<void> ran = platform::runLongOperation(parent, description, run, count);
    if (!ran)
        return ran.error();
    return *found;
}

} // namespace

platform::Result<std::int64_t> findAndSelect(platform::RichTextBox& box, QStringView word,
                                             const QString& description, QWidget* parent) {
    const QString folded = platform::searchableWord(word);
    platform::RichTextView& view = *box.editor();
    for (;;) {
        const platform::text::TextModel& model = box.model();
        const std::uint64_t generation = model.generation();
        const std::uint64_t from = view.selectionEnd();
        if (folded.isEmpty() || from >= model.length())
            return -1;
        // A selection may end between the halves of a character beyond U+FFFF: the snapshot then starts
        // at the character, and the match must still start at or after the selection's end.
        const std::uint64_t base = model.characterStart(from);
        const platform::Result<std::int64_t> found =
            search(model.snapshot(base, model.length()), from - base, folded, description, parent);
        if (!found)
            return found.error();
        if (model.generation() != generation)
            continue; // the text changed while it was searched
        if (found.value() < 0)
            return -1;
        const std::uint64_t start = base + static_cast<std::uint64_t>(found.value());
        view.setSelection(start, start + static_cast<std::uint64_t>(folded.size()));
        return static_cast<std::int64_t>(start);
    }
}

} // namespace vostrel
