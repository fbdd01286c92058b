#pragma once
// The control's reads and writes of its saved properties, over the host's IPropertyBag: a read passes
// the default, then converts the value to the property's type as a typed assignment does; a write passes
// the default, which the bag uses to leave the value out.

#include "dialogctl/persisted_properties.h"

#include "platform/com/cpp/values.h"
#include "platform/com/property_bag.h"

namespace pendlow {

class PropertyBagOver final : public PropertyBagAccess {
public:
    explicit PropertyBagOver(IPropertyBag* bag) : m_bag(bag) {} // borrowed for the call

    Fallible<Boolean> readBoolean(std::u16string_view key, Integer defaultValue) override;
    Fallible<Integer> readInteger(std::u16string_view key, Integer defaultValue) override;
    Fallible<String> readString(std::u16string_view key, const String& defaultValue) override;
    Failure writeBoolean(std::u16string_view key, Boolean value, Integer defaultValue) override;
    Failure writeInteger(std::u16string_view key, Integer value, Integer defaultValue) override;
    Failure writeString(std::u16string_view key, const String& value, const String& defaultValue) override;

private:
    // The value saved under `key` (or `defaultValue`), converted to `type`.
    Fallible<com::Variant> read(std::u16string_view key, const com::Variant& defaultValue, VARTYPE type,
                                std::u16string_view typeName);
    Failure write(std::u16string_view key, const com::Variant& value, const com::Variant& defaultValue);

    IPropertyBag* m_bag;
};

} // namespace pendlow
