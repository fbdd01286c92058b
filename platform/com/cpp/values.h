/*
 * Ties the lifetime of a string or variant to a C++ object, so that early returns and exceptions
 * still free it. Each class owns exactly one value: copying duplicates it, while moving takes it
 * and leaves the source empty, so two objects don't free the same contents. Assignment takes its
 * argument by value and swaps, which leaves the old contents to be freed with the parameter.
 */
#pragma once
// Owning C++ wrappers of the runtime's values: Bstr frees its BSTR, Variant clears its VARIANT. Both
// hand their contents to a C out-parameter with detach() / release, and take one over with adopt().

#include "platform/com/variant.h"

#include <string_view>
#include <utility>

namespace com {

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text)
        : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    // Copies by stored length rather than up to a terminator, so embedded nulls survive.
    Bstr(const Bstr& other) : m_text(SysAllocStringLen(other.m_text, SysStringLen(other.m_text))) {}
    Bstr(Bstr&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
    Bstr& operator=(Bstr other) noexcept {
        std::swap(m_text, other.m_text);
        return *this;
    }
    ~Bstr() { SysFreeString(m_text); }

    static Bstr adopt(BSTR text) {
        Bstr result;
        result.m_text = text;
        return result;
    }
    BSTR get() const { return m_text; }
    BSTR detach() { return std::exchange(m_text, nullptr); }
    // Frees the current string first, because a callee that fills the slot simply overwrites the
    // pointer.
    BSTR* put() {
        SysFreeString(std::exchange(m_text, nullptr));
        return &m_text;
    }
    // A null BSTR reads as empty text, so operator== finds a null and a zero-length string equal.
    std::u16string_view view() const { return {m_text ? m_text : u"", SysStringLen(m_text)}; }
    bool operator==(const Bstr& other) const { return view() == other.view(); }

private:
    BSTR m_text = nullptr;
};

class Variant {
public:
    Variant() { VariantInit(&m_value); }
    // Delegates to Variant() first because VariantCopy clears its destination, which must
    // therefore already hold a valid type.
    Variant(const Variant& other) : Variant() { VariantCopy(&m_value, &other.m_value); }
    // The bitwise copy adds no reference, so the source must be reset or both destructors would
    // clear the same contents.
    Variant(Variant&& other) noexcept : m_value(other.m_value) { VariantInit(&other.m_value); }
    Variant& operator=(Variant other) noexcept {
        std::swap(m_value, other.m_value);
        return *this;
    }
    ~Variant() { VariantClear(&m_value); }

    static Variant fromBool(bool value) {
        Variant v;
        v.m_value.vt = VT_BOOL;
        v.m_value.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    }
    static Variant fromI2(SHORT value) {
        Variant v;
        v.m_value.vt = VT_I2;
        v.m_value.iVal = value;
        return v;
    }
    static Variant fromI4(LONG value) {
        Variant v;
        v.m_value.vt = VT_I4;
        v.m_value.lVal = value;
        return v;
    }
    static Variant fromString(std::u16string_view text) {
        Variant v;
        v.m_value.vt = VT_BSTR;
        // detach() passes the string to the variant; otherwise the temporary Bstr would free it at
        // the end of this statement.
        v.m_value.bstrVal = Bstr(text).detach();
        return v;
    }
    static Variant fromError(SCODE code) {
        Variant v;
        v.m_value.vt = VT_ERROR;
        v.m_value.scode = code;
        return v;
    }
    // Takes over a VARIANT's contents, leaving it VT_EMPTY.
    static Variant adopt(VARIANT& value) {
        Variant v;
        v.m_value = value;
        VariantInit(&value);
        return v;
    }

    VARTYPE type() const { return m_value.vt; }
    const VARIANT& get() const { return m_value; }
    // The pointer stays owned here: whatever the callee writes is cleared by this object.
    VARIANT* put() {
        VariantClear(&m_value);
        return &m_value;
    }
    // Hands the contents to `out` (not cleared first: an out-parameter's storage), leaving this Empty.
    void detachTo(VARIANT* out) {
        *out = m_value;
        // Without this reset the destructor would clear contents that now belong to `out`.
        VariantInit(&m_value);
    }

private:
    VARIANT m_value;
};

} // namespace com
