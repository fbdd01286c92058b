// Entry points whose bodies land next; they link and fail cleanly until then.

#include "platform/com/com.h"

extern "C" {

// Functions with a result return E_NOTIMPL, and those that hand back an interface pointer or a
// text first set it to null if the caller passed a place for it, so no stale pointer is left to
// release or free.
HRESULT ComCreatePropertyBag(IPropertyBag** bag) {
    if (bag)
        *bag = nullptr;
    return E_NOTIMPL;
}
// The size is not written, so a caller must look at the result before reading it.
HRESULT ComSavePropertyBag(IPropertyBag*, char** text, size_t*) {
    if (text)
        *text = nullptr;
    return E_NOTIMPL;
}
HRESULT ComLoadPropertyBag(const char*, size_t, IPropertyBag** bag) {
    if (bag)
        *bag = nullptr;
    return E_NOTIMPL;
}
HRESULT ComRegisterModule(const ComRegistrationDescriptor*) { return E_NOTIMPL; }
HRESULT ComUnregisterModule(const ComRegistrationDescriptor*) { return E_NOTIMPL; }
// This and the other lookups leave the caller's output as it was; only the result tells that
// nothing was found.
HRESULT ComFindClass(REFCLSID, ComClassEntry*) { return E_NOTIMPL; }
HRESULT ComFindClassByProgId(const char*, ComClassEntry*) { return E_NOTIMPL; }
HRESULT ComFindTypeLib(REFGUID, ComTypeLibEntry*) { return E_NOTIMPL; }
HRESULT ComRegistryPath(char*, size_t) { return E_NOTIMPL; }
HRESULT ComCheckModuleTrusted(const char*) { return E_NOTIMPL; }
HRESULT CLSIDFromProgID(const OLECHAR*, CLSID*) { return E_NOTIMPL; }
HRESULT CoGetClassObject(REFCLSID, DWORD, void*, REFIID, void** ppv) {
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}
HRESULT CoCreateInstance(REFCLSID, IUnknown*, DWORD, REFIID, void** ppv) {
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}
HRESULT ComCreateInstanceFromProgID(const OLECHAR*, REFIID, void** ppv) {
    if (ppv)
        *ppv = nullptr;
    return E_NOTIMPL;
}
// Nothing above loads a module, so there is nothing to unload.
void CoFreeUnusedLibraries(void) {}

} // extern "C"
