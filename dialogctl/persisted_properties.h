#pragma once
// The seven properties the control keeps in its host's saved form data: their keys, the defaults passed
// with each read and write, and the order in which they are read and written.

#include "dialogctl/control_types.h"
#include "dialogctl/runtime_error.h"

#include <string_view>

namespace pendlow {

// What the control sees of its host's property bag. A read returns the saved value converted to the
// asked type, or `defaultValue` when the key is absent; it fails when a saved value cannot be converted.
// A write stores the value, and the bag leaves out a value equal to its default.
class PropertyBagAccess {
public:
    virtual ~PropertyBagAccess() = default;
    virtual Fallible<Boolean> readBoolean(std::u16string_view key, Integer defaultValue) = 0;
    virtual Fallible<Integer> readInteger(std::u16string_view key, Integer defaultValue) = 0;
    virtual Fallible<String> readString(std::u16string_view key, const String& defaultValue) = 0;
    virtual Failure writeBoolean(std::u16string_view key, Boolean value, Integer defaultValue) = 0;
    virtual Failure writeInteger(std::u16string_view key, Integer value, Integer defaultValue) = 0;
    virtual Failure writeString(std::u16string_view key, const String& value, const String& defaultValue) = 0;
};

struct PersistedProperties {
    Boolean CancelError = False;
    String DefaultFilename;
    String DialogTitle;
    String InitialDir;
    String Filter;
    Integer FilterIndex = 1;
    Boolean MultiSelect = False;

    bool operator==(const PersistedProperties&) const = default;
};

// Reads the seven keys in their order. Either all seven are read, or the first failure is returned and
// nothing is given back, so a caller never commits half a set.
Fallible<PersistedProperties> readPersistedProperties(PropertyBagAccess& bag);

// Writes the seven keys in the same order, each with the default it is read with; stops at the first
// failure.
Failure writePersistedProperties(PropertyBagAccess& bag, const PersistedProperties& properties);

} // namespace pendlow
