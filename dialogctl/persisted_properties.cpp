/*
 * Moves the saved properties between a property bag and a plain struct, key by key in one fixed
 * order, with the same default constants in both directions.
 */
#include "dialogctl/persisted_properties.h"

namespace pendlow {

namespace {
constexpr Integer booleanDefault = 0; // False, passed as an Integer
// Reading and writing must share this value. The bag leaves out a value equal to its default, so
// writing with default 2 but reading with 1 would bring a saved 2 back as 1.
constexpr Integer filterIndexDefault = 1;
const String textDefault;
} // namespace

Fallible<PersistedProperties> readPersistedProperties(PropertyBagAccess& bag) {
    PersistedProperties read;
    // A failed read leaves the function here, and the partly filled struct is dropped with it.
    read.CancelError = TRY(bag.readBoolean(u"CancelError", booleanDefault));
    read.DefaultFilename = TRY(bag.readString(u"DefaultFilename", textDefault));
    read.DialogTitle = TRY(bag.readString(u"DialogTitle", textDefault));
    read.InitialDir = TRY(bag.readString(u"InitialDir", textDefault));
    read.Filter = TRY(bag.readString(u"Filter", textDefault));
    read.FilterIndex = TRY(bag.readInteger(u"FilterIndex", filterIndexDefault));
    read.MultiSelect = TRY(bag.readBoolean(u"MultiSelect", booleanDefault));
    return read;
}

// Keys written before a failure are not taken back here.
Failure writePersistedProperties(PropertyBagAccess& bag, const PersistedProperties& p) {
    TRY_VOID(bag.writeBoolean(u"CancelError", p.CancelError, booleanDefault));
    TRY_VOID(bag.writeString(u"DefaultFilename", p.DefaultFilename, textDefault));
    TRY_VOID(bag.writeString(u"DialogTitle", p.DialogTitle, textDefault));
    TRY_VOID(bag.writeString(u"InitialDir", p.InitialDir, textDefault));
    TRY_VOID(bag.writeString(u"Filter", p.Filter, textDefault));
    TRY_VOID(bag.writeInteger(u"FilterIndex", p.FilterIndex, filterIndexDefault));
    TRY_VOID(bag.writeBoolean(u"MultiSelect", p.MultiSelect, booleanDefault));
    return {};
}

} // namespace pendlow
