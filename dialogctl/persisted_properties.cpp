#include "dialogctl/persisted_properties.h"

namespace pendlow {

namespace {
constexpr Integer booleanDefault = 0; // False, passed as an Integer
constexpr Integer filterIndexDefault = 1;
const String textDefault;
} // namespace

Fallible<PersistedProperties> readPersistedProperties(PropertyBagAccess& bag) {
    PersistedProperties read;
    auto take = [](auto fallible, auto& into) -> Failure {
        if (!fallible.ok())
            return fallible.error();
        into = std::move(fallible.value());
        return std::nullopt;
    };
    Failure failure;
    if ((failure = take(bag.readBoolean(u"CancelError", booleanDefault), read.CancelError)) ||
        (failure = take(bag.readString(u"DefaultFilename", textDefault), read.DefaultFilename)) ||
        (failure = take(bag.readString(u"DialogTitle", textDefault), read.DialogTitle)) ||
        (failure = take(bag.readString(u"InitialDir", textDefault), read.InitialDir)) ||
        (failure = take(bag.readString(u"Filter", textDefault), read.Filter)) ||
        (failure = take(bag.readInteger(u"FilterIndex", filterIndexDefault), read.FilterIndex)) ||
        (failure = take(bag.readBoolean(u"MultiSelect", booleanDefault), read.MultiSelect)))
        return *failure;
    return read;
}

Failure writePersistedProperties(PropertyBagAccess& bag, const PersistedProperties& p) {
    Failure failure;
    (failure = bag.writeBoolean(u"CancelError", p.CancelError, booleanDefault)) ||
        (failure = bag.writeString(u"DefaultFilename", p.DefaultFilename, textDefault)) ||
        (failure = bag.writeString(u"DialogTitle", p.DialogTitle, textDefault)) ||
        (failure = bag.writeString(u"InitialDir", p.InitialDir, textDefault)) ||
        (failure = bag.writeString(u"Filter", p.Filter, textDefault)) ||
        (failure = bag.writeInteger(u"FilterIndex", p.FilterIndex, filterIndexDefault)) ||
        (failure = bag.writeBoolean(u"MultiSelect", p.MultiSelect, booleanDefault));
    return failure;
}

} // namespace pendlow
