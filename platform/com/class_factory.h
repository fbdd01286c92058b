#pragma once
/* IClassFactory and the entry points of a component module (a shared library that serves classes).
 *
 * IClassFactory slots after IUnknown's:
 *   CreateInstance(This, IUnknown* outer, REFIID riid, void** ppv): a new object, asked for riid; *ppv
 *     holds the caller's one reference. CLASS_E_NOAGGREGATION when outer is not NULL (this runtime does
 *     not aggregate), E_NOINTERFACE (with *ppv = NULL) when the object lacks riid, E_OUTOFMEMORY.
 *   LockServer(This, BOOL lock): keeps the module loaded while locked (counted: one unlock per lock).
 *
 * A module exports these C functions (with default visibility):
 *   HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
 *       the class factory of clsid; CLASS_E_CLASSNOTAVAILABLE for a class the module does not serve.
 *   HRESULT DllCanUnloadNow(void);
 *       S_OK when no object of the module and no lock is alive, so it may be unloaded; S_FALSE otherwise.
 *   HRESULT DllRegisterServer(void);  HRESULT DllUnregisterServer(void);
 *       add or remove the module's entries in the component registry (registry.h). */

#include "platform/com/unknown.h"

COM_EXTERN_C_BEGIN

typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory* This, REFIID riid, void** ppv);
    ULONG (*AddRef)(IClassFactory* This);
    ULONG (*Release)(IClassFactory* This);
    HRESULT (*CreateInstance)(IClassFactory* This, IUnknown* outer, REFIID riid, void** ppv);
    HRESULT (*LockServer)(IClassFactory* This, BOOL lock);
} IClassFactoryVtbl;
COM_STATIC_ASSERT(sizeof(IClassFactoryVtbl) == 5 * COM_PTR_SIZE, "IClassFactory has five slots");
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};
extern const IID IID_IClassFactory; /* {00000001-0000-0000-C000-000000000046} */

typedef HRESULT (*ComDllGetClassObjectFunction)(REFCLSID clsid, REFIID riid, void** ppv);
typedef HRESULT (*ComDllCanUnloadNowFunction)(void);
typedef HRESULT (*ComDllRegisterServerFunction)(void);
typedef HRESULT (*ComDllUnregisterServerFunction)(void);

COM_EXTERN_C_END
