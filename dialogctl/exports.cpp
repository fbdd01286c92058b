// The four entry points of the library. Each passes straight to the runtime's matching service with the
// library's registration descriptor or its one class, through guarded() so that nothing thrown on the
// way reaches the host. They are the only symbols the library exports (pendlow.map).

#include "dialogctl/identity.h"
#include "dialogctl/user_control_object.h"

#include "platform/com/cpp/class_factory.h"
#include "platform/com/cpp/guarded.h"

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return com::guarded([&]() -> HRESULT {
        return com::classObjectFor<pendlow::UserControlObject>(clsid, CLSID_UserControl1, riid, ppv);
    });
}

HRESULT DllCanUnloadNow(void) {
    return com::guarded(
        [&]() -> HRESULT { return pendlow::UserControlObject::moduleCounter().canUnloadNow(); });
}

HRESULT DllRegisterServer(void) {
    return com::guarded([&]() -> HRESULT {
        const ComRegistrationDescriptor descriptor =
            pendlow::identity::registrationDescriptor(reinterpret_cast<const void*>(&DllGetClassObject));
        return ComRegisterModule(&descriptor);
    });
}

HRESULT DllUnregisterServer(void) {
    return com::guarded([&]() -> HRESULT {
        const ComRegistrationDescriptor descriptor =
            pendlow::identity::registrationDescriptor(reinterpret_cast<const void*>(&DllGetClassObject));
        return ComUnregisterModule(&descriptor);
    });
}

} // extern "C"
