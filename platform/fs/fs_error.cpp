/*
 * Builds failure texts from the inside out: the errno's reason first, then a detail in parentheses
 * from systemFailure or refusal, and last the operation and paths that inOperation puts in front,
 * with the code kept throughout.
 */
#include "platform/fs/fs_error.h"

#include <cstring>

namespace platform::fs {

std::string reasonText(int code) {
    // Null means the number is unknown to the C library, so the number itself is shown.
    if (const char* text = ::strerrordesc_np(code))
        return text;
    return "Error " + std::to_string(code);
}

std::string quoted(std::string_view path) {
    std::string text;
    text.reserve(path.size() + 2);
    text += '"';
    text += path;
    text += '"';
    return text;
}

std::string shownChild(std::string_view shownFolder, std::string_view name) {
    std::string text(shownFolder);
    text += '/';
    text += name;
    return text;
}

Error systemFailure(int code, const char* doing, std::string_view item) {
    std::string text = reasonText(code);
    // The detail needs both parts; an item without a verb, or a verb without an item, leaves the
    // bare reason.
    if (doing && !item.empty())
        text += " (" + std::string(doing) + ' ' + quoted(item) + ')';
    return Error(code, std::move(text));
}

Error refusal(int code, std::string_view why) {
    return Error(code, reasonText(code) + " (" + std::string(why) + ')');
}

Error inOperation(Error inner, Operation operation, const Path& source, const Path& destination) {
    if (inner.isCancelled())
        return inner;
    std::string text;
    switch (operation) {
    case Operation::Copy:
        text = "Cannot copy ";
        break;
    case Operation::Move:
        text = "Cannot move ";
        break;
    case Operation::Delete:
        text = "Cannot delete ";
        break;
    }
    text += quoted(source.bytes());
    // A delete has no destination; its default empty path would show as to "".
    if (operation != Operation::Delete)
        text += " to " + quoted(destination.bytes());
    return Error(inner.code(), text + ": " + inner.text());
}

} // namespace platform::fs
