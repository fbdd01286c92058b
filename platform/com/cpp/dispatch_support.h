#pragma once
// Pieces of an IDispatch implementation: looking names up in a table of members and reading the
// arguments of an Invoke by position or as the value of a property put.

#include "platform/com/dispatch.h"

#include <span>

namespace com {

struct DispatchMember {
    const char16_t* name;
    DISPID id;
};

// The GetIDsOfNames of an object whose members are `members` (names compared without ASCII case). Argument
// names (names[1..]) are not supported: they come back DISPID_UNKNOWN with DISP_E_UNKNOWNNAME.
HRESULT idsOfNames(std::span<const DispatchMember> members, OLECHAR** names, UINT count, DISPID* ids);

// True when `a` equals `b` without regard to ASCII case.
bool namesEqual(const OLECHAR* a, const char16_t* b);

// The one value of a property put: params holds exactly one argument, named DISPID_PROPERTYPUT.
// DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTFOUND otherwise (argError, if not NULL, set to 0).
HRESULT propertyPutValue(const DISPPARAMS* params, const VARIANT** value, UINT* argError);

// A call that takes no arguments: DISP_E_BADPARAMCOUNT when there are any, DISP_E_NONAMEDARGS for named
// ones.
HRESULT expectNoArguments(const DISPPARAMS* params);

// The position-th argument of a call with `count` positional arguments (natural order, 0 first).
// DISP_E_BADPARAMCOUNT when params has not exactly `count`, DISP_E_NONAMEDARGS for named ones. VT_BYREF
// arguments are returned as they are (VariantChangeType reads through them).
HRESULT positionalArguments(const DISPPARAMS* params, UINT count);
inline const VARIANT& argumentAt(const DISPPARAMS* params, UINT position) {
    return params->rgvarg[params->cArgs - 1 - position];
}

} // namespace com
