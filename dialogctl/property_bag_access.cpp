/*
 * Moves single property values between the control and a host's property bag. Reads go through
 * read(), which fetches a VARIANT and converts it to the property's type, and writes go through
 * write(), which hands the bag the value together with its default. A bag call that fails becomes
 * a failedCall error, while a value that cannot be converted becomes a numbered error naming the
 * key and the type.
 */
#include "dialogctl/property_bag_access.h"

namespace pendlow {

namespace {

// The run-time error numbers of a failed conversion.
constexpr std::int32_t typeMismatchNumber = 13;
constexpr std::int32_t overflowNumber = 6;

String quoted(std::u16string_view key) {
    return u"\"" + String(key) + u"\"";
}

} // namespace

Fallible<com::Variant> PropertyBagOver::read(std::u16string_view key, const com::Variant& defaultValue,
                                             VARTYPE type, std::u16string_view typeName) {
    // Copied because a string_view need not end in a NUL, which the bag's name argument needs.
    const String name(key);
    com::Variant saved;
    if (HRESULT hr = m_bag->lpVtbl->Read(m_bag, name.c_str(), &defaultValue.get(), saved.put()); FAILED(hr))
        return failedCall(hr);
    com::Variant converted;
    const HRESULT hr = VariantChangeType(converted.put(), &saved.get(), 0, type);
    // A saved number 40000 read as VT_I2 lands here, since 32767 is the largest value that fits;
    // the caller gets error 6. A text that is no number fails the conversion differently and ends
    // as error 13 below.
    if (hr == DISP_E_OVERFLOW)
        return raisedError(overflowNumber, u"The saved value of " + quoted(key) + u" is too large for " +
                                               String(typeName) + u".");
    if (hr == E_OUTOFMEMORY)
        return failedCall(hr);
    if (FAILED(hr))
        return raisedError(typeMismatchNumber, u"The saved value of " + quoted(key) + u" cannot be read as " +
                                                   String(typeName) + u".");
    return converted;
}

Fallible<Boolean> PropertyBagOver::readBoolean(std::u16string_view key, Integer defaultValue) {
    // The default travels as a 16-bit integer, as it does in writeBoolean, and the conversion
    // makes a Boolean of it: 0 gives 0 and any other number gives -1.
    auto value = read(key, com::Variant::fromI2(defaultValue), VT_BOOL, u"a Boolean");
    if (!value.ok())
        return value.error();
    return value.value().get().boolVal;
}

Fallible<Integer> PropertyBagOver::readInteger(std::u16string_view key, Integer defaultValue) {
    auto value = read(key, com::Variant::fromI2(defaultValue), VT_I2, u"an Integer");
    if (!value.ok())
        return value.error();
    return value.value().get().iVal;
}

Fallible<String> PropertyBagOver::readString(std::u16string_view key, const String& defaultValue) {
    auto value = read(key, com::Variant::fromString(defaultValue), VT_BSTR, u"a String");
    if (!value.ok())
        return value.error();
    const BSTR text = value.value().get().bstrVal;
    // A null BSTR stands for the empty string. Taking the length from SysStringLen keeps NULs
    // inside the text, and the copy is made before `value` frees the BSTR.
    return text ? String(text, SysStringLen(text)) : String();
}

Failure PropertyBagOver::write(std::u16string_view key, const com::Variant& value,
                               const com::Variant& defaultValue) {
    const String name(key);
    if (HRESULT hr = m_bag->lpVtbl->Write(m_bag, name.c_str(), &value.get(), &defaultValue.get()); FAILED(hr))
        return failedCall(hr);
    return {};
}

Failure PropertyBagOver::writeBoolean(std::u16string_view key, Boolean value, Integer defaultValue) {
    // The field as it is: a Let stores any 16-bit value unchanged, and so it is saved.
    com::Variant saved;
    VARIANT* raw = saved.put();
    raw->vt = VT_BOOL;
    raw->boolVal = value;
    return write(key, saved, com::Variant::fromI2(defaultValue));
}

Failure PropertyBagOver::writeInteger(std::u16string_view key, Integer value, Integer defaultValue) {
    return write(key, com::Variant::fromI2(value), com::Variant::fromI2(defaultValue));
}

Failure PropertyBagOver::writeString(std::u16string_view key, const String& value,
                                     const String& defaultValue) {
    return write(key, com::Variant::fromString(value), com::Variant::fromString(defaultValue));
}

} // namespace pendlow
