#pragma once
/* Activation: creating an object of a registered class.
 *
 * The runtime looks the class up in the registry (registry.h), checks that its module may be trusted,
 * loads it (once; later activations reuse it), asks its DllGetClassObject for the class factory and,
 * for CoCreateInstance, its CreateInstance for the object. A loaded module stays loaded until
 * CoFreeUnusedLibraries finds that its DllCanUnloadNow answers S_OK.
 *
 * Every failing call sets this thread's error object with a description naming the class or ProgID, the
 * module and the reason, so a host can tell the user what is missing and what to do. */

#include "platform/com/unknown.h"

COM_EXTERN_C_BEGIN

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_ALL CLSCTX_INPROC_SERVER

/* The CLSID registered for a ProgID. S_OK; CO_E_CLASSSTRING when the ProgID is not registered. */
HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid);

/* The class factory (or another riid) of a class. REGDB_E_CLASSNOTREG for an unknown class,
 * E_ACCESSDENIED for an untrusted module, CO_E_DLLNOTFOUND when the module cannot be loaded (the loader's
 * reason is in the description), CO_E_ERRORINDLL when it has no DllGetClassObject, or what that returns. */
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv);

/* Creates an object of the class and asks it for riid. outer must be NULL (CLASS_E_NOAGGREGATION).
 * On failure *ppv is NULL. */
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);

/* The same by ProgID; a text beginning with '{' is taken as a CLSID. */
HRESULT ComCreateInstanceFromProgID(const OLECHAR* progId, REFIID riid, void** ppv);

/* Unloads every loaded module whose DllCanUnloadNow returns S_OK. */
void CoFreeUnusedLibraries(void);

COM_EXTERN_C_END
