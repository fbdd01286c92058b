// VARIANT: clearing, copying and converting between the automation types the runtime knows.

#include "platform/com/cpp/guarded.h"
#include "platform/com/dispatch.h"

#include <cstdint>
#include <optional>
#include <string>

namespace {

// The types a variant may hold directly. VT_VARIANT is absent because it is valid only together
// with VT_BYREF.
bool isKnownBaseType(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

bool isKnownType(VARTYPE vt) {
    if (vt & VT_BYREF) {
        // Only the VT_BYREF bit is removed, so any other high bit stays in the base and makes the
        // type unknown: 0x4003 gives 3 (VT_I4) and passes, 0x6003 gives 0x2003 and is refused.
        const VARTYPE base = vt & VARTYPE(~VT_BYREF);
        return base == VT_VARIANT || (base != VT_EMPTY && base != VT_NULL && isKnownBaseType(base));
    }
    return isKnownBaseType(vt);
}

// A non-owning view of the value a VT_BYREF variant points at (the variant itself otherwise).
HRESULT dereference(const VARIANT* source, VARIANT* view) {
    // The view shares the source's BSTR or object pointer without a reference of its own, so it
    // must not be cleared and must not outlive the source.
    if (!(source->vt & VT_BYREF)) {
        *view = *source;
        return S_OK;
    }
    if (!source->byref)
        return E_INVALIDARG;
    // Zeroes the whole payload first, since the cases below may fill only part of it and the
    // record is later copied as a whole.
    VariantInit(view);
    const VARTYPE base = source->vt & VARTYPE(~VT_BYREF);
    switch (base) {
    case VT_VARIANT:
        // Just one level of indirection is followed; a reference to a variant that is itself a
        // reference is refused.
        if (source->pvarVal->vt & VT_BYREF)
            return DISP_E_BADVARTYPE;
        *view = *source->pvarVal;
        return S_OK;
    case VT_I2:
        view->iVal = *source->piVal;
        break;
    case VT_I4:
        view->lVal = *source->plVal;
        break;
    case VT_BOOL:
        view->boolVal = *source->pboolVal;
        break;
    case VT_ERROR:
        view->scode = *source->pscode;
        break;
    case VT_BSTR:
        view->bstrVal = *source->pbstrVal;
        break;
    case VT_DISPATCH:
        view->pdispVal = *source->ppdispVal;
        break;
    case VT_UNKNOWN:
        view->punkVal = *source->ppunkVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    view->vt = base;
    return S_OK;
}

// Copies a non-byref value into `dest`, whose old contents are not looked at.
HRESULT copyValue(VARIANT* dest, const VARIANT& source) {
    // The plain record copy is complete for numbers and Booleans. The cases below add what
    // ownership needs: a new BSTR or one more reference. A NULL pointer is kept as NULL.
    VARIANT copy = source;
    switch (source.vt) {
    case VT_BSTR:
        if (source.bstrVal) {
            // Takes the length from the BSTR itself, so characters after an embedded NUL are
            // copied too.
            copy.bstrVal = SysAllocStringLen(source.bstrVal, SysStringLen(source.bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        }
        break;
    case VT_DISPATCH:
        if (source.pdispVal)
            source.pdispVal->lpVtbl->AddRef(source.pdispVal);
        break;
    case VT_UNKNOWN:
        if (source.punkVal)
            source.punkVal->lpVtbl->AddRef(source.punkVal);
        break;
    default:
        break;
    }
    *dest = copy;
    return S_OK;
}

// Moves `result` into `dest` and takes over its ownership whether it succeeds or fails, so callers
// must not clear `result` afterwards. Callers finish building the new value before coming here,
// which lets `dest` be the very variant the value was read from.
HRESULT replace(VARIANT* dest, VARIANT& result) {
    const HRESULT hr = VariantClear(dest);
    // Clearing fails when `dest` carries an unknown type, for instance because it was never
    // initialised. The new value then has no owner and is freed here.
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}

// Bounds the recursion for an object whose default property is again an object, perhaps itself.
// Objects at depths 0 to 7 are read; one met at depth 8 is a type mismatch.
constexpr int maxDefaultPropertyDepth = 8;

// An object's value is its default property.
HRESULT defaultProperty(IDispatch* object, VARIANT* value) {
    // Done before any return, so the caller can clear `value` on every path.
    VariantInit(value);
    if (!object)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    const HRESULT hr = object->lpVtbl->Invoke(object, DISPID_VALUE, &IID_NULL, LOCALE_USER_DEFAULT,
                                              DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
    if (FAILED(hr)) {
        // Frees anything the callee left in the result before failing.
        VariantClear(value);
        // An object without a default property simply has no value to convert, hence a type
        // mismatch; other errors from the object reach the caller unchanged.
        return hr == DISP_E_MEMBERNOTFOUND ? DISP_E_TYPEMISMATCH : hr;
    }
    return S_OK;
}

// Converts an object's default property with `convert`, unless told not to or nested too deep.
template <class Convert>
HRESULT throughDefaultProperty(const VARIANT& value, USHORT flags, int depth, Convert convert) {
    // Shared by the number and text conversions, which pass a lambda calling themselves with depth
    // + 1. `inner` is cleared as soon as the lambda returns, so the lambda must copy what it needs
    // and keep no pointer into it.
    if ((flags & VARIANT_NOVALUEPROP) || depth >= maxDefaultPropertyDepth)
        return DISP_E_TYPEMISMATCH;
    VARIANT inner;
    HRESULT hr = defaultProperty(value.pdispVal, &inner);
    if (SUCCEEDED(hr))
        hr = convert(inner);
    VariantClear(&inner);
    return hr;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The view points into `text` and is valid only while that BSTR lives. A NULL BSTR counts as empty
// text.
std::u16string_view trimmed(BSTR text) {
    std::u16string_view view(text ? text : u"", SysStringLen(text));
    while (!view.empty() && isBlank(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && isBlank(view.back()))
        view.remove_suffix(1);
    return view;
}

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only, which is enough for comparing with "True" and "False" and does not
        // depend on a locale.
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A decimal number, rounded half to even; values too large to matter saturate (the caller range checks).
std::optional<int64_t> parseNumber(std::u16string_view text) {
    // Accepts an optional sign, digits and an optional fraction, and nothing else: "5." and ".5"
    // pass, while "", "." and "1e3" give no value. Blanks must already be trimmed.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // 2^40 lies far outside the 32-bit range, so a clamped value still fails the range check, and
    // a value below it can be multiplied by ten without overflowing 64 bits.
    constexpr int64_t saturation = int64_t(1) << 40;
    int64_t whole = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits)
        whole = whole >= saturation ? saturation : whole * 10 + (text[i] - u'0');
    // -1 means no fraction digit was seen. The first digit and whether anything non-zero follows
    // it are all that rounding needs.
    int firstFraction = -1;
    bool restNonZero = false;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
            if (firstFraction < 0)
                firstFraction = text[i] - u'0';
            else if (text[i] != u'0')
                restNonZero = true;
        }
    }
    // At least one digit is required on either side of the point, and any leftover character
    // rejects the whole text.
    if (digits == 0 || i != text.size())
        return std::nullopt;
    // An exact half moves to the even neighbour: "2.5" stays 2, "3.5" becomes 4, and "2.51"
    // becomes 3 because of the digit after the 5. The sign is applied afterwards, so "-2.5" gives
    // -2.
    if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || (whole & 1))))
        ++whole;
    return negative ? -whole : whole;
}

// Yields a 64-bit number without checking the target's range, which is left to convert. `*number`
// is written only on success. Null, error codes and VT_UNKNOWN objects have no numeric value here.
HRESULT toNumber(const VARIANT& value, USHORT flags, int depth, int64_t* number) {
    switch (value.vt) {
    case VT_EMPTY:
        *number = 0;
        return S_OK;
    // Any non-zero boolVal gives -1, not just VARIANT_TRUE.
    case VT_BOOL:
        *number = value.boolVal ? -1 : 0;
        return S_OK;
    case VT_I2:
        *number = value.iVal;
        return S_OK;
    case VT_I4:
        *number = value.lVal;
        return S_OK;
    case VT_BSTR: {
        const auto parsed = parseNumber(trimmed(value.bstrVal));
        if (!parsed)
            return DISP_E_TYPEMISMATCH;
        *number = *parsed;
        return S_OK;
    }
    case VT_DISPATCH:
        return throughDefaultProperty(value, flags, depth, [&](const VARIANT& inner) {
            return toNumber(inner, flags, depth + 1, number);
        });
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT toBool(const VARIANT& value, USHORT flags, int depth, VARIANT_BOOL* result) {
    if (value.vt == VT_BSTR) {
        const std::u16string_view text = trimmed(value.bstrVal);
        if (equalsIgnoringAsciiCase(text, u"True")) {
            *result = VARIANT_TRUE;
            return S_OK;
        }
        if (equalsIgnoringAsciiCase(text, u"False")) {
            *result = VARIANT_FALSE;
            return S_OK;
        }
    }
    // Text that is neither word must parse as a number, and rounding comes before the test: "0.5"
    // rounds to 0 and is False, "0.6" rounds to 1 and is True.
    int64_t number = 0;
    const HRESULT hr = toNumber(value, flags, depth, &number);
    if (FAILED(hr))
        return hr;
    *result = number ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// On success the caller owns the new BSTR. Empty and a NULL BSTR both give a zero-length BSTR
// rather than NULL, so a NULL from the allocation can only mean that memory ran out.
HRESULT toText(const VARIANT& value, USHORT flags, int depth, BSTR* result) {
    std::u16string text;
    switch (value.vt) {
    case VT_EMPTY:
        break;
    case VT_BOOL:
        text = (flags & VARIANT_ALPHABOOL) ? (value.boolVal ? u"True" : u"False")
                                           : (value.boolVal ? u"-1" : u"0");
        break;
    case VT_I2:
    case VT_I4: {
        const std::string digits = std::to_string(value.vt == VT_I2 ? value.iVal : value.lVal);
        // The digits and the minus sign are ASCII, so widening each char gives the right UTF-16
        // unit.
        text.assign(digits.begin(), digits.end());
        break;
    }
    case VT_BSTR:
        text.assign(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
        break;
    case VT_DISPATCH:
        return throughDefaultProperty(value, flags, depth, [&](const VARIANT& inner) {
            return toText(inner, flags, depth + 1, result);
        });
    default:
        return DISP_E_TYPEMISMATCH;
    }
    *result = SysAllocStringLen(text.data(), UINT(text.size()));
    return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT toObject(const VARIANT& value, VARTYPE vt, VARIANT* out) {
    IUnknown* object = nullptr;
    // The cast works because the first three slots of every interface table are IUnknown's.
    if (value.vt == VT_DISPATCH)
        object = reinterpret_cast<IUnknown*>(value.pdispVal);
    else if (value.vt == VT_UNKNOWN)
        object = value.punkVal;
    else if (value.vt != VT_EMPTY)
        return DISP_E_TYPEMISMATCH;
    out->vt = vt;
    out->punkVal = nullptr;
    if (!object)
        return S_OK;
    // The same interface type needs no query, only a reference for the new holder.
    if (vt == value.vt) {
        object->lpVtbl->AddRef(object);
        out->punkVal = object;
        return S_OK;
    }
    // QueryInterface adds the reference that `out` then owns. pdispVal and punkVal share storage
    // in the union, so writing through punkVal serves both targets.
    const HRESULT hr = object->lpVtbl->QueryInterface(
        object, vt == VT_DISPATCH ? &IID_IDispatch : &IID_IUnknown, reinterpret_cast<void**>(&out->punkVal));
    if (FAILED(hr)) {
        // Goes back to VT_EMPTY so that a failed conversion leaves nothing to free.
        out->vt = VT_EMPTY;
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Builds the converted value in `out`, whose old contents are ignored. On failure `out` owns
// nothing, and VariantChangeType relies on this when it drops the result without clearing it.
HRESULT convert(const VARIANT& value, USHORT flags, VARTYPE vt, VARIANT* out) {
    VariantInit(out);
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        if (value.vt != vt)
            return DISP_E_TYPEMISMATCH;
        out->vt = vt;
        return S_OK;
    case VT_I2:
    case VT_I4:
    case VT_ERROR: {
        if (vt == VT_ERROR && value.vt == VT_ERROR) {
            *out = value;
            return S_OK;
        }
        // An error code is taken only from an error or an integer; without this test toNumber
        // would also accept Empty, Booleans, texts and objects.
        if (vt == VT_ERROR && value.vt != VT_I2 && value.vt != VT_I4)
            return DISP_E_TYPEMISMATCH;
        int64_t number = 0;
        const HRESULT hr = toNumber(value, flags, 0, &number);
        if (FAILED(hr))
            return hr;
        const int64_t low = vt == VT_I2 ? INT16_MIN : INT32_MIN;
        const int64_t high = vt == VT_I2 ? INT16_MAX : INT32_MAX;
        // Checked after rounding: for VT_I2 the text "32766.5" becomes 32766 and fits, while
        // "32767.5" becomes 32768 and overflows.
        if (number < low || number > high)
            return DISP_E_OVERFLOW;
        out->vt = vt;
        // VT_ERROR takes the lVal branch as well, since scode occupies the same bytes of the
        // union.
        if (vt == VT_I2)
            out->iVal = SHORT(number);
        else
            out->lVal = LONG(number);
        return S_OK;
    }
    case VT_BOOL: {
        VARIANT_BOOL result = VARIANT_FALSE;
        const HRESULT hr = toBool(value, flags, 0, &result);
        if (FAILED(hr))
            return hr;
        out->vt = VT_BOOL;
        out->boolVal = result;
        return S_OK;
    }
    case VT_BSTR: {
        BSTR result = nullptr;
        const HRESULT hr = toText(value, flags, 0, &result);
        if (FAILED(hr))
            return hr;
        out->vt = VT_BSTR;
        out->bstrVal = result;
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return toObject(value, vt, out);
    default:
        return DISP_E_BADVARTYPE;
    }
}

} // namespace

extern "C" {

void VariantInit(VARIANT* value) {
    if (!value)
        return;
    value->vt = VT_EMPTY;
    value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
    // These two pointers span the whole payload, so every other member of the union reads as zero
    // or NULL afterwards.
    value->brecord.pvRecord = nullptr;
    value->brecord.pRecInfo = nullptr;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    // With an unknown type there is no telling what the payload owns, so nothing is freed or
    // changed.
    if (!isKnownType(value->vt))
        return DISP_E_BADVARTYPE;
    // A VT_BYREF type such as 0x4008 (a reference to a BSTR) matches none of the cases, so the
    // storage it points at is left alone.
    switch (value->vt) {
    case VT_BSTR:
        SysFreeString(value->bstrVal);
        break;
    case VT_DISPATCH:
        if (value->pdispVal)
            value->pdispVal->lpVtbl->Release(value->pdispVal);
        break;
    case VT_UNKNOWN:
        if (value->punkVal)
            value->punkVal->lpVtbl->Release(value->punkVal);
        break;
    default:
        break;
    }
    // Leaves no stale pointer behind, so clearing the same variant again frees nothing twice.
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    return com::guarded([&]() -> HRESULT {
        if (!dest || !source)
            return E_INVALIDARG;
        if (dest == source)
            return S_OK;
        if (!isKnownType(source->vt))
            return DISP_E_BADVARTYPE;
        VARIANT copy;
        // A reference owns nothing, so the plain record copy is enough and both variants then
        // point at the same storage.
        const HRESULT hr = (source->vt & VT_BYREF) ? (copy = *source, S_OK) : copyValue(&copy, *source);
        if (FAILED(hr))
            return hr;
        return replace(dest, copy);
    });
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source) {
    // There is no early return for dest == source: a VT_BYREF variant copied onto itself must turn
    // into the value it points at. The copy is complete before replace clears `dest`, so this
    // works in place.
    return com::guarded([&]() -> HRESULT {
        if (!dest || !source)
            return E_INVALIDARG;
        if (!isKnownType(source->vt))
            return DISP_E_BADVARTYPE;
        VARIANT view;
        HRESULT hr = dereference(source, &view);
        if (FAILED(hr))
            return hr;
        VARIANT copy;
        hr = copyValue(&copy, view);
        if (FAILED(hr))
            return hr;
        return replace(dest, copy);
    });
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE vt) {
    // toText builds a std::u16string, which can throw, and no exception may leave a function of
    // the runtime; hence the wrapper.
    return com::guarded([&]() -> HRESULT {
        if (!dest || !source)
            return E_INVALIDARG;
        if (!isKnownType(source->vt))
            return DISP_E_BADVARTYPE;
        VARIANT view;
        HRESULT hr = dereference(source, &view);
        if (FAILED(hr))
            return hr;
        VARIANT result;
        hr = convert(view, flags, vt, &result);
        if (FAILED(hr)) {
            // In an in-place call both pointers name one record, and clearing it would destroy the
            // value the caller is to keep.
            if (dest != source)
                VariantClear(dest);
            return hr;
        }
        return replace(dest, result);
    });
}

} // extern "C"
