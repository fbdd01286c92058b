#pragma once
/* ITypeInfo: the description of a dispatch interface, as IDispatch::GetTypeInfo hands it out, for hosts
 * that enumerate members (object browsers, script bindings). Slots in the published order; this runtime
 * describes dispatch interfaces only, and the slots marked "E_NOTIMPL" are not supported.
 *
 * Slots after IUnknown's:
 *   GetTypeAttr(This, TYPEATTR** attr)     the interface: guid, typekind TKIND_DISPATCH, cFuncs (one per
 *                                          get, put, put-reference and method), cVars 0. Free it with
 *                                          ReleaseTypeAttr.
 *   GetTypeComp                            E_NOTIMPL
 *   GetFuncDesc(This, UINT index, FUNCDESC** desc)
 *                                          function `index` (0 .. cFuncs-1): memid (the dispatch
 *                                          identifier), invkind, cParams and each parameter's type in
 *                                          lprgelemdescParam, the result's type in elemdescFunc (VT_VOID
 *                                          for a put). TYPE_E_ELEMENTNOTFOUND past the last. Free it with
 *                                          ReleaseFuncDesc.
 *   GetVarDesc                             TYPE_E_ELEMENTNOTFOUND (no variables)
 *   GetNames(This, MEMBERID id, BSTR* names, UINT max, UINT* count)
 *                                          the member's name, then its parameters' names (a property's
 *                                          put names its argument); up to `max`, the caller frees them.
 *   GetRefTypeOfImplType, GetImplTypeFlags E_NOTIMPL
 *   GetIDsOfNames(This, OLECHAR** names, UINT count, MEMBERID* ids)
 *                                          as IDispatch::GetIDsOfNames, names[1..] the member's parameters.
 *   Invoke                                 E_NOTIMPL (call the object's IDispatch::Invoke)
 *   GetDocumentation(This, MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile)
 *                                          the name of the member, or of the interface for MEMBERID_NIL;
 *                                          doc and helpFile NULL, helpContext 0. Any out-parameter may be
 *                                          NULL.
 *   GetDllEntry, GetRefTypeInfo, AddressOfMember, CreateInstance, GetMops, GetContainingTypeLib
 *                                          E_NOTIMPL
 *   ReleaseTypeAttr(This, TYPEATTR*), ReleaseFuncDesc(This, FUNCDESC*), ReleaseVarDesc(This, VARDESC*)
 *                                          free what the getters gave. */

#include "platform/com/dispatch.h"

COM_EXTERN_C_BEGIN

#define MEMBERID_NIL ((MEMBERID)-1)
#define TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802B)
/* The type of a function that returns nothing (a put), in type information only. */
#define VT_VOID ((VARTYPE)24)

typedef enum TYPEKIND {
    TKIND_ENUM,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION
} TYPEKIND;

typedef enum FUNCKIND {
    FUNC_VIRTUAL,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
} FUNCKIND;

typedef enum INVOKEKIND {
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;

typedef enum CALLCONV { CC_FASTCALL, CC_CDECL, CC_MSCPASCAL, CC_MACPASCAL, CC_STDCALL } CALLCONV;

#define PARAMFLAG_NONE ((USHORT)0)
#define PARAMFLAG_FIN ((USHORT)1)

/* A type: vt, and for a pointer or array type what it points to (not used by this runtime: NULL). */
typedef struct TYPEDESC {
    void* lptdesc;
    VARTYPE vt;
} TYPEDESC;

typedef struct IDLDESC {
    uintptr_t dwReserved;
    USHORT wIDLFlags;
} IDLDESC;

typedef struct PARAMDESC {
    void* pparamdescex; /* default values: NULL */
    USHORT wParamFlags;
} PARAMDESC;

typedef struct ELEMDESC {
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
} ELEMDESC;

typedef struct TYPEATTR {
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    OLECHAR* lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
} TYPEATTR;

typedef struct FUNCDESC {
    MEMBERID memid;
    SCODE* lprgscode;
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    SHORT cParamsOpt;
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
} FUNCDESC;

typedef struct VARDESC VARDESC;

typedef struct ITypeInfoVtbl {
    HRESULT (*QueryInterface)(ITypeInfo* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(ITypeInfo* This);
    ULONG (*Release)(ITypeInfo* This);
    HRESULT (*GetTypeAttr)(ITypeInfo* This, TYPEATTR** attr);
    HRESULT (*GetTypeComp)(ITypeInfo* This, void** comp);
    HRESULT (*GetFuncDesc)(ITypeInfo* This, UINT index, FUNCDESC** desc);
    HRESULT (*GetVarDesc)(ITypeInfo* This, UINT index, VARDESC** desc);
    HRESULT (*GetNames)(ITypeInfo* This, MEMBERID id, BSTR* names, UINT max, UINT* count);
    HRESULT (*GetRefTypeOfImplType)(ITypeInfo* This, UINT index, DWORD* reference);
    HRESULT (*GetImplTypeFlags)(ITypeInfo* This, UINT index, INT* flags);
    HRESULT (*GetIDsOfNames)(ITypeInfo* This, OLECHAR** names, UINT count, MEMBERID* ids);
    HRESULT(*Invoke)
    (ITypeInfo* This, void* object, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
     EXCEPINFO* excepInfo, UINT* argError);
    HRESULT(*GetDocumentation)
    (ITypeInfo* This, MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile);
    HRESULT (*GetDllEntry)
    (ITypeInfo* This, MEMBERID id, INVOKEKIND kind, BSTR* dll, BSTR* name, WORD* ordinal);
    HRESULT (*GetRefTypeInfo)(ITypeInfo* This, DWORD reference, ITypeInfo** info);
    HRESULT (*AddressOfMember)(ITypeInfo* This, MEMBERID id, INVOKEKIND kind, void** address);
    HRESULT (*CreateInstance)(ITypeInfo* This, IUnknown* outer, REFIID riid, void** object);
    HRESULT (*GetMops)(ITypeInfo* This, MEMBERID id, BSTR* mops);
    HRESULT (*GetContainingTypeLib)(ITypeInfo* This, void** library, UINT* index);
    void (*ReleaseTypeAttr)(ITypeInfo* This, TYPEATTR* attr);
    void (*ReleaseFuncDesc)(ITypeInfo* This, FUNCDESC* desc);
    void (*ReleaseVarDesc)(ITypeInfo* This, VARDESC* desc);
} ITypeInfoVtbl;
COM_STATIC_ASSERT(sizeof(ITypeInfoVtbl) == 22 * COM_PTR_SIZE, "ITypeInfo has twenty-two slots");

struct ITypeInfo {
    const ITypeInfoVtbl* lpVtbl;
};
extern const IID IID_ITypeInfo; /* {00020401-0000-0000-C000-000000000046} */

/* One function of a dispatch interface, for ComCreateDispatchTypeInfo. `result` is the type a get or a
 * method returns (VT_VOID for a put); `argument` the type of the one argument (VT_EMPTY for none) and
 * `argumentName` its name (NULL for none). */
typedef struct COM_FUNCTION_INFO {
    const OLECHAR* name;
    MEMBERID memid;
    INVOKEKIND invkind;
    VARTYPE result;
    VARTYPE argument;
    const OLECHAR* argumentName;
} COM_FUNCTION_INFO;

/* Type information for the dispatch interface `iid` named `name`, with `count` functions in `functions`
 * (copied, names included). The caller owns the one reference. */
HRESULT ComCreateDispatchTypeInfo(const IID* iid, const OLECHAR* name, const COM_FUNCTION_INFO* functions,
                                  UINT count, ITypeInfo** info);

COM_EXTERN_C_END
