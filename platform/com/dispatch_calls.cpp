// Calling helpers for hosts: building the DISPPARAMS of a get, a put or a call.

#include "platform/com/cpp/guarded.h"
#include "platform/com/dispatch.h"

#include <vector>

extern "C" {

HRESULT ComDispatchGet(IDispatch* object, DISPID member, VARIANT* result, EXCEPINFO* excepInfo) {
    return com::guarded([&]() -> HRESULT {
        if (!object || !result)
            return E_POINTER;
        // Initialises without clearing, so a caller reusing a variant must clear it beforehand or
        // its old contents leak.
        VariantInit(result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        return object->lpVtbl->Invoke(object, member, &IID_NULL, LOCALE_USER_DEFAULT,
                                      DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, result, excepInfo,
                                      nullptr);
    });
}

HRESULT ComDispatchPut(IDispatch* object, DISPID member, const VARIANT* value, EXCEPINFO* excepInfo) {
    return com::guarded([&]() -> HRESULT {
        if (!object || !value)
            return E_POINTER;
        // The callee only reads its arguments; the record is not const in the interface.
        VARIANT argument = *value;
        // `argument` is a shallow copy that still shares the caller's string or object, so it must
        // not be cleared here. The params point at these locals and are valid only during the
        // call.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&argument, &named, 1, 1};
        // Compares the whole type, so a variant with VT_BYREF added to VT_DISPATCH goes out as a
        // plain put.
        const bool isObject = value->vt == VT_DISPATCH || value->vt == VT_UNKNOWN;
        return object->lpVtbl->Invoke(object, member, &IID_NULL, LOCALE_USER_DEFAULT,
                                      isObject ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &params,
                                      nullptr, excepInfo, nullptr);
    });
}

HRESULT ComDispatchCall(IDispatch* object, DISPID member, const VARIANT* args, UINT count, VARIANT* result,
                        EXCEPINFO* excepInfo) {
    return com::guarded([&]() -> HRESULT {
        if (!object || (count && !args))
            return E_POINTER;
        // The elements are bitwise copies without references of their own; the caller's array
        // keeps ownership, so they are never cleared. The allocation can throw, which is why it
        // sits inside the guarded lambda.
        std::vector<VARIANT> reversed(args, args + count);
        // Swaps from both ends towards the middle. With 3 arguments only 0 and 2 change places;
        // with 4, 0 swaps with 3 and 1 with 2.
        for (size_t i = 0; i < reversed.size() / 2; ++i)
            std::swap(reversed[i], reversed[reversed.size() - 1 - i]);
        DISPPARAMS params{reversed.data(), nullptr, count, 0};
        // Unlike in ComDispatchGet, a null `result` is accepted here, for callers that ignore the
        // return value.
        if (result)
            VariantInit(result);
        return object->lpVtbl->Invoke(object, member, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                      &params, result, excepInfo, nullptr);
    });
}

HRESULT ComDispatchIdOfName(IDispatch* object, const OLECHAR* name, DISPID* id) {
    return com::guarded([&]() -> HRESULT {
        if (!object || !name || !id)
            return E_POINTER;
        // The interface takes non-const names, hence the cast; a one-element array makes this a
        // lookup of a member name without argument names.
        OLECHAR* names[] = {const_cast<OLECHAR*>(name)};
        return object->lpVtbl->GetIDsOfNames(object, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
    });
}

} // extern "C"
