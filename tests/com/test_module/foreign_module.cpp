// A module that must never run: loading it leaves a mark in the environment, and it serves no class.

#include "platform/com/com.h"

#include <cstdlib>

namespace {

__attribute__((constructor)) void markThatItRan() {
    ::setenv("VOSTREL_FOREIGN_MODULE_RAN", "1", 1);
}

} // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void** ppv) {
    *ppv = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}
