/*
 * Shared pieces for objects that implement IDispatch from a table of members: one part turns names
 * into identifiers, the other checks the shape of the arguments before a member uses them. The
 * checks return an HRESULT that Invoke can pass on, and they convert and copy no values.
 */
#include "platform/com/cpp/dispatch_support.h"

namespace com {

bool namesEqual(const OLECHAR* a, const char16_t* b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
    }
    // At least one string has ended here, so this is true only if both have: "Item" against
    // "Items" compares 0 with 's' and fails.
    return *a == *b;
}

HRESULT idsOfNames(std::span<const DispatchMember> members, OLECHAR** names, UINT count, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return S_OK;
    HRESULT hr = S_OK;
    ids[0] = DISPID_UNKNOWN;
    if (names[0]) {
        // The first match wins if the table repeats a name.
        for (const DispatchMember& member : members) {
            if (namesEqual(names[0], member.name)) {
                ids[0] = member.id;
                break;
            }
        }
    }
    if (ids[0] == DISPID_UNKNOWN)
        hr = DISP_E_UNKNOWNNAME;
    // Argument names are not looked up, so asking for a known member plus one argument name fills
    // ids[0] but still returns DISP_E_UNKNOWNNAME.
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// On success *value borrows from params, so it lasts no longer than the caller's arguments.
HRESULT propertyPutValue(const DISPPARAMS* params, const VARIANT** value, UINT* argError) {
    if (!params || !value)
        return E_POINTER;
    if (params->cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
        if (argError)
            *argError = 0;
        return DISP_E_PARAMNOTFOUND;
    }
    *value = &params->rgvarg[0];
    return S_OK;
}

HRESULT positionalArguments(const DISPPARAMS* params, UINT count) {
    // Null params count as an empty argument list.
    if (!params)
        return count ? E_POINTER : S_OK;
    if (params->cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    if (params->cArgs != count)
        return DISP_E_BADPARAMCOUNT;
    if (count && !params->rgvarg)
        return E_POINTER;
    return S_OK;
}

HRESULT expectNoArguments(const DISPPARAMS* params) {
    return positionalArguments(params, 0);
}

} // namespace com
