#include "platform/text/model_text.h"

#include <memory>

namespace platform {

namespace {

// Fills a string of `bound` units through `fill`, which returns how many it wrote. The string keeps
// the room it was given; pages never written are never touched, so they cost no memory.
template <class Fill>
QString filled(std::uint64_t bound, const Fill& fill) {
    if (bound == 0)
        return {};
    QString text(static_cast<qsizetype>(bound), Qt::Uninitialized);
    text.truncate(static_cast<qsizetype>(fill(reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

} // namespace

QString textBetween(const text::TextModel& model, std::uint64_t from, std::uint64_t to) {
    return filled(model.textBound(from, to), [&](char16_t* out) { return model.textInto(from, to, out); });
}

QString textOf(const text::TextSnapshot& snapshot) {
    return filled(snapshot.utf16Bound(), [&](char16_t* out) { return snapshot.utf16Into(out); });
}

Clipboard::DeferredText deferredText(text::TextSnapshot snapshot) {
    auto shared = std::make_shared<const text::TextSnapshot>(std::move(snapshot));
    return {[shared] { return textOf(*shared); },
            [shared] {
                QByteArray bytes;
                bytes.reserve(static_cast<qsizetype>(shared->utf16Bound()));
                shared->utf8([&](const char* part, std::size_t size) {
                    bytes.append(part, static_cast<qsizetype>(size));
                });
                return bytes;
            }};
}

} // namespace platform
