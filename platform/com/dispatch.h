#pragma once
/* IDispatch: late-bound calls by dispatch identifier (DISPID).
 *
 * Slots after IUnknown's:
 *
 * GetTypeInfoCount(This, UINT* count): *count = 1 if the object hands out type information, else 0. S_OK.
 * GetTypeInfo(This, UINT index, LCID, ITypeInfo** info): the type information (index 0) with a reference
 *   for the caller; DISP_E_BADINDEX when there is none.
 * GetIDsOfNames(This, REFIID riid (IID_NULL), OLECHAR** names, UINT count, LCID, DISPID* ids):
 *   names[0] is a member's name, names[1..] the names of its arguments; ids receives their identifiers.
 *   Names are compared without regard to ASCII case. S_OK; DISP_E_UNKNOWNNAME when any name is unknown
 *   (its id is set to DISPID_UNKNOWN, the known ones are still filled).
 * Invoke(This, DISPID member, REFIID riid (IID_NULL), LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
 *        EXCEPINFO* excepInfo, UINT* argError):
 *   flags is a combination of DISPATCH_METHOD, DISPATCH_PROPERTYGET (a caller may pass both for a member
 *   that is read with or without call syntax), or one of DISPATCH_PROPERTYPUT / DISPATCH_PROPERTYPUTREF.
 *   params->rgvarg holds the arguments in REVERSE order (the last argument first); the first
 *   params->cNamedArgs of them are named by params->rgdispidNamedArgs. A property put passes its value as
 *   one named argument with the identifier DISPID_PROPERTYPUT.
 *   The arguments stay the caller's (the callee copies what it keeps). result may be NULL when the caller
 *   wants none; otherwise the callee initialises it and the caller clears it.
 *   Returns S_OK, or
 *     DISP_E_UNKNOWNINTERFACE riid is not IID_NULL
 *     DISP_E_MEMBERNOTFOUND   no such member, or the member does not support these flags
 *     DISP_E_BADPARAMCOUNT    wrong number of arguments
 *     DISP_E_PARAMNOTFOUND    a named argument that the member does not take (*argError = its index)
 *     DISP_E_TYPEMISMATCH     an argument that does not convert (*argError = its index in rgvarg)
 *     DISP_E_BADINDEX         an index out of range (a collection's Item)
 *     DISP_E_EXCEPTION        the member raised a run-time error and excepInfo is filled (its BSTRs then
 *                             belong to the caller; free them with ComClearExcepInfo). With excepInfo
 *                             NULL the error's own code (FACILITY_CONTROL, ComErrorNumber gives its
 *                             number) is returned instead and the error object stays this thread's
 *                             (GetErrorInfo gives source, description, help file and context), so a
 *                             caller without an EXCEPINFO loses none of the error.
 *     E_OUTOFMEMORY, E_POINTER.
 *   argError may be NULL. */

#include "platform/com/variant.h"

COM_EXTERN_C_BEGIN

/* Type information: see type_info.h. */
typedef struct ITypeInfo ITypeInfo;

#define DISPID_VALUE ((DISPID)0)
#define DISPID_UNKNOWN ((DISPID)-1)
#define DISPID_PROPERTYPUT ((DISPID)-3)
#define DISPID_NEWENUM ((DISPID)-4)
#define DISPID_EVALUATE ((DISPID)-5)

#define DISPATCH_METHOD ((WORD)0x1)
#define DISPATCH_PROPERTYGET ((WORD)0x2)
#define DISPATCH_PROPERTYPUT ((WORD)0x4)
#define DISPATCH_PROPERTYPUTREF ((WORD)0x8)

#define LOCALE_USER_DEFAULT ((LCID)0x0400)
#define LOCALE_NEUTRAL ((LCID)0)

typedef struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;
COM_STATIC_ASSERT(sizeof(DISPPARAMS) == 2 * COM_PTR_SIZE + 8, "DISPPARAMS layout");

/* What a member that raised a run-time error reports. Exactly one of wCode and scode is non-zero; this
 * runtime fills scode (with FACILITY_CONTROL and the error number for a control's run-time error, see
 * error_info.h) and leaves wCode 0. The three BSTRs are the caller's to free. */
typedef struct EXCEPINFO EXCEPINFO;
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO* info);
    SCODE scode;
};
COM_STATIC_ASSERT(sizeof(EXCEPINFO) == (COM_PTR_SIZE == 8 ? 64 : 32), "EXCEPINFO layout");

typedef struct IDispatchVtbl {
    HRESULT (*QueryInterface)(IDispatch* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IDispatch* This);
    ULONG (*Release)(IDispatch* This);
    HRESULT (*GetTypeInfoCount)(IDispatch* This, UINT* count);
    HRESULT (*GetTypeInfo)(IDispatch* This, UINT index, LCID lcid, ITypeInfo** info);
    HRESULT (*GetIDsOfNames)
    (IDispatch* This, REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids);
    HRESULT (*Invoke)
    (IDispatch* This, DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
     EXCEPINFO* excepInfo, UINT* argError);
} IDispatchVtbl;
COM_STATIC_ASSERT(sizeof(IDispatchVtbl) == 7 * COM_PTR_SIZE, "IDispatch has seven slots");

struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};

extern const IID IID_IDispatch; /* {00020400-0000-0000-C000-000000000046} */

/* Frees the three BSTRs of *info and zeroes it. */
void ComClearExcepInfo(EXCEPINFO* info);

/* Calling helpers for hosts (C or C++). They build the DISPPARAMS and call Invoke. */
/* Reads a property: Invoke(member, DISPATCH_PROPERTYGET | DISPATCH_METHOD) with no arguments. */
HRESULT ComDispatchGet(IDispatch* object, DISPID member, VARIANT* result, EXCEPINFO* excepInfo);
/* Puts a property: Invoke(member, DISPATCH_PROPERTYPUT, or DISPATCH_PROPERTYPUTREF when `value` is an
 * object) with `value` as the one named argument DISPID_PROPERTYPUT. */
HRESULT ComDispatchPut(IDispatch* object, DISPID member, const VARIANT* value, EXCEPINFO* excepInfo);
/* Calls a method with `count` arguments given in NATURAL order (args[0] is the first). */
HRESULT ComDispatchCall(IDispatch* object, DISPID member, const VARIANT* args, UINT count, VARIANT* result,
                        EXCEPINFO* excepInfo);
/* Looks up one member name. */
HRESULT ComDispatchIdOfName(IDispatch* object, const OLECHAR* name, DISPID* id);

COM_EXTERN_C_END
