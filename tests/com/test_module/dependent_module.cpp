// A module that needs a library beside it; it serves no class, it only answers through that library.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

extern "C" int TestDependencyValue(void);

extern "C" int DependentValue(void) {
    return TestDependencyValue();
}

extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void** ppv) {
    *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}
