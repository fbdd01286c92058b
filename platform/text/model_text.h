#pragma once
// The text model's UTF-16 as the toolkit's strings, each made in one pass straight into the QString
// (no intermediate copy), and the toolkit's strings as views the model takes.

#include "platform/clipboard/clipboard.h"
#include "platform/text/model/text_model.h"

#include <QString>

#include <string_view>

namespace platform {

inline std::u16string_view toView(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())};
}

// The text between two positions, line breaks as spelled.
QString textBetween(const text::TextModel& model, std::uint64_t from, std::uint64_t to);
// The whole text a snapshot holds.
QString textOf(const text::TextSnapshot& snapshot);
// A snapshot as text for the clipboard, made when a program pastes it.
Clipboard::DeferredText deferredText(text::TextSnapshot snapshot);

} // namespace platform
