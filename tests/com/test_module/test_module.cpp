// A tiny component module for the activation tests: one class, "Vostrel.TestObject", with a Long
// property Value (dispatch identifier 1) and a method Fail (2) that raises a run-time error, counted so
// that DllCanUnloadNow can be checked.

#include "platform/com/com.h"
#include "platform/com/cpp/class_factory.h"
#include "platform/com/cpp/dispatch_support.h"
#include "platform/com/cpp/object.h"

namespace {

constexpr CLSID CLSID_TestObject = {
    0xD4ECEEFC, 0x4BD0, 0x4C3D, {0x8A, 0xDA, 0x76, 0x03, 0x07, 0xD9, 0x6D, 0xA5}};
constexpr GUID LIBID_TestModule = {
    0xF75309D0, 0x5B85, 0x4871, {0x9B, 0x29, 0x4E, 0x5B, 0x79, 0x8B, 0x2C, 0x99}};

// Invoke compares against the numbers 1 and 2 directly, so an identifier changed here has to be
// changed there as well.
constexpr com::DispatchMember members[] = {{u"Value", 1}, {u"Fail", 2}};

class TestObject final : public com::Object<TestObject, IDispatch> {
public:
    static com::ModuleCounter& moduleCounter() {
        // A static inside the function gives the module one counter, made on first use;
        // DllCanUnloadNow and TestModuleLiveObjects both read it.
        static com::ModuleCounter counter;
        return counter;
    }

    HRESULT GetIDsOfNames(REFIID, OLECHAR** names, UINT count, LCID, DISPID* ids) {
        return com::idsOfNames(members, names, count, ids);
    }

    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argError) {
        // The put test comes first, so a call with both the put and the get flag stores. A member
        // and flag pair that no branch takes ends in DISP_E_MEMBERNOTFOUND.
        if (member == 1 && (flags & DISPATCH_PROPERTYPUT)) {
            const VARIANT* value = nullptr;
            HRESULT hr = com::propertyPutValue(params, &value, argError);
            if (FAILED(hr))
                return hr;
            VARIANT number;
            VariantInit(&number);
            // Converts into a local variant, so the caller's argument stays as it was and m_value
            // changes only after success: the string "12" is stored as 12, while a word gives
            // DISP_E_TYPEMISMATCH.
            if (FAILED(VariantChangeType(&number, value, 0, VT_I4))) {
                if (argError)
                    *argError = 0;
                return DISP_E_TYPEMISMATCH;
            }
            m_value = number.lVal;
            return S_OK;
        }
        if (member == 1 && (flags & DISPATCH_PROPERTYGET)) {
            // A caller may pass null when it does not want the value; the read still succeeds.
            if (result) {
                result->vt = VT_I4;
                result->lVal = m_value;
            }
            return S_OK;
        }
        if (member == 2 && (flags & DISPATCH_METHOD)) {
            const HRESULT hr =
                ComRaiseError(32755, u"TestModule", u"Cancel was selected.", u"cmdlg98.chm", 32755);
            return ComExcepInfoFromError(hr, excepInfo);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Being private, it keeps code outside the class from deleting a TestObject or placing one on
    // the stack.
    ~TestObject() override = default;
    LONG m_value = 0;
};

const ComClassRegistration testClass = {
    CLSID_TestObject, "Vostrel.TestObject", COM_CLASS_CONTROL, 0x20191, 30000, ComThreadingApartment};
const ComTypeLibRegistration testLibrary = {LIBID_TestModule, 4, 0, 0, "TestModule", "Test module"};

// The pointers lead to constants of this module, so they stay valid after the return while it is
// loaded; the last one is an address within whichever copy of the module is running.
ComRegistrationDescriptor descriptor() {
    return {sizeof(ComRegistrationDescriptor), 1, &testClass, &testLibrary,
            reinterpret_cast<const void*>(&CLSID_TestObject)};
}

} // namespace

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return com::classObjectFor<TestObject>(clsid, CLSID_TestObject, riid, ppv);
}

HRESULT DllCanUnloadNow(void) {
    return TestObject::moduleCounter().canUnloadNow();
}

HRESULT DllRegisterServer(void) {
    const ComRegistrationDescriptor d = descriptor();
    return ComRegisterModule(&d);
}

HRESULT DllUnregisterServer(void) {
    const ComRegistrationDescriptor d = descriptor();
    return ComUnregisterModule(&d);
}

long TestModuleLiveObjects(void) {
    return TestObject::moduleCounter().liveObjects();
}

} // extern "C"
