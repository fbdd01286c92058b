/*
 * Exercises the C++ object layer through the C vtables that a host would use: reference counts,
 * interface queries, class factories, error objects and Invoke. Objects of the stub class Counted
 * report to one module counter, which the tests read to see what is alive and whether the module
 * may be unloaded. That counter is shared by the tests, so each one that uses it must bring
 * objects and locks back to zero.
 */
#include "value_object.h"

#include "platform/com/cpp/class_factory.h"
#include "platform/com/error_info.h"

#include <gtest/gtest.h>

namespace {

// A local static is built at its first use, so it is ready whenever the first object is counted.
com::ModuleCounter& counter() {
    static com::ModuleCounter instance;
    return instance;
}

// Has just enough methods to be a complete object with two interfaces; the tests are about what
// com::Object adds around them.
class Counted final : public com::Object<Counted, IDispatch, IControl> {
public:
    static com::ModuleCounter& moduleCounter() { return counter(); }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }
    HRESULT SetSite(IControlSite*) { return S_OK; }
    HRESULT Initialize() { return S_OK; }
    HRESULT InitProperties() { return S_OK; }
    HRESULT ReadProperties(IPropertyBag*) { return S_OK; }
    HRESULT WriteProperties(IPropertyBag*) { return S_OK; }
    HRESULT Resize() { return S_OK; }

private:
    // Private, so that no code outside can delete an object or put one on the stack, past its
    // reference count.
    ~Counted() override = default;
};

const CLSID CLSID_Counted = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

} // namespace

TEST(Object, CountsReferencesAndFreesItselfAtZero) {
    ASSERT_EQ(counter().liveObjects(), 0);
    com::Ptr<Counted> object = com::make<Counted>();
    EXPECT_EQ(counter().liveObjects(), 1);
    IDispatch* dispatch = object->as<IDispatch>();
    // AddRef returns 2, so as<IDispatch>() added no reference: the only one before was held by the
    // Ptr.
    EXPECT_EQ(dispatch->lpVtbl->AddRef(dispatch), 2u) << "born with 1";
    EXPECT_EQ(dispatch->lpVtbl->Release(dispatch), 1u);

    IControl* control = nullptr;
    ASSERT_EQ(dispatch->lpVtbl->QueryInterface(dispatch, &IID_IControl, reinterpret_cast<void**>(&control)),
              S_OK);
    EXPECT_EQ(control->lpVtbl->Resize(control), S_OK);
    // The identity rule of COM: a query for IUnknown gives the same pointer whichever interface it
    // is made through.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    control->lpVtbl->QueryInterface(control, &IID_IUnknown, reinterpret_cast<void**>(&a));
    dispatch->lpVtbl->QueryInterface(dispatch, &IID_IUnknown, reinterpret_cast<void**>(&b));
    EXPECT_EQ(a, b);
    // Starts out non-null, so the check below proves that a failed query clears the caller's
    // pointer.
    void* none = &none;
    EXPECT_EQ(dispatch->lpVtbl->QueryInterface(dispatch, &IID_ICollection, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(dispatch->lpVtbl->QueryInterface(dispatch, &IID_IDispatch, nullptr), E_POINTER);
    // The Ptr, control, a and b hold 4 references by now, so the three releases return 3, 2 and 1.
    EXPECT_EQ(a->lpVtbl->Release(a), 3u);
    EXPECT_EQ(b->lpVtbl->Release(b), 2u);
    EXPECT_EQ(control->lpVtbl->Release(control), 1u);
    // Any value but 0 would do: it shows that the call really writes the count.
    UINT count = 9;
    EXPECT_EQ(dispatch->lpVtbl->GetTypeInfoCount(dispatch, &count), S_OK);
    EXPECT_EQ(count, 0u) << "no type information by default";

    object.reset();
    EXPECT_EQ(counter().liveObjects(), 0);
    // The compile-time side of the private destructor: only the last Release ends an object.
    static_assert(!std::is_destructible_v<Counted>);
}

TEST(Object, ClassFactoryCreatesCountedObjectsAndLocksTheModule) {
    com::Ptr<IClassFactory> factory;
    EXPECT_EQ(
        com::classObjectFor<Counted>(&CLSID_Counted, CLSID_Counted, &IID_IClassFactory, factory.putVoid()),
        S_OK);
    com::Ptr<IUnknown> refused;
    // Any id other than the factory's own class must be refused; an interface id serves as one
    // here.
    EXPECT_EQ(
        com::classObjectFor<Counted>(&IID_IDispatch, CLSID_Counted, &IID_IClassFactory, refused.putVoid()),
        CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(counter().canUnloadNow(), S_FALSE) << "a factory held by a host keeps the module";

    com::Ptr<IControl> control;
    ASSERT_EQ(factory->lpVtbl->CreateInstance(factory.get(), nullptr, &IID_IControl, control.putVoid()),
              S_OK);
    // The factory counts as a live object too, beside the control it made.
    EXPECT_EQ(counter().liveObjects(), 2);
    // The lock outlasts the factory that took it. With no object left the module must still stay,
    // until the counter is unlocked directly below.
    factory->lpVtbl->LockServer(factory.get(), 1);
    factory.reset();
    control.reset();
    EXPECT_EQ(counter().liveObjects(), 0);
    EXPECT_EQ(counter().canUnloadNow(), S_FALSE);
    counter().unlock();
    EXPECT_EQ(counter().canUnloadNow(), S_OK);
}

TEST(ErrorInfo, RaisedErrorFillsExcepInfoOnce) {
    const HRESULT hr = ComRaiseError(32755, u"Pendlow", u"Cancel was selected.", u"cmdlg98.chm", 32755);
    // 32755 is 0x7FF3, which takes the low 16 bits below 0x800A; ComErrorNumber gets it back from
    // there.
    EXPECT_EQ(hr, (HRESULT)0x800A7FF3);
    EXPECT_EQ(ComErrorNumber(hr), 32755);
    EXCEPINFO info{};
    EXPECT_EQ(ComExcepInfoFromError(hr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, hr);
    EXPECT_EQ(std::u16string(info.bstrSource), u"Pendlow");
    EXPECT_EQ(std::u16string(info.bstrDescription), u"Cancel was selected.");
    EXPECT_EQ(std::u16string(info.bstrHelpFile), u"cmdlg98.chm");
    EXPECT_EQ(info.dwHelpContext, 32755u);
    // Frees the strings that the call above put into info, which is filled again further down.
    ComClearExcepInfo(&info);

    // A caller without an EXCEPINFO keeps everything: the code itself, and the error object left in place.
    ComRaiseError(32755, u"Pendlow", u"Cancel was selected.", u"cmdlg98.chm", 32755);
    EXPECT_EQ(ComExcepInfoFromError(hr, nullptr), hr);
    IErrorInfo* kept = nullptr;
    // GetErrorInfo takes the object away from the thread and hands its reference to the caller,
    // hence the Release below.
    ASSERT_EQ(GetErrorInfo(0, &kept), S_OK);
    com::Bstr description;
    kept->lpVtbl->GetDescription(kept, description.put());
    EXPECT_EQ(description.view(), u"Cancel was selected.");
    kept->lpVtbl->Release(kept);

    // Taken: the next failure without an error object falls back to the code's text.
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
    // With no error object left, only the code's text can be given, and the source stays null.
    EXPECT_EQ(ComExcepInfoFromError(E_OUTOFMEMORY, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(std::u16string(info.bstrDescription), u"Out of memory.");
    EXPECT_EQ(info.bstrSource, nullptr);
    ComClearExcepInfo(&info);

    // No error object is set and the code has no text of its own, so the description is the number
    // in hexadecimal.
    char* text = ComDescribeError((HRESULT)0x80041234);
    EXPECT_STREQ(text, "Error 0x80041234.");
    CoTaskMemFree(text);
    ComSetError(E_FAIL, "Test", "What went wrong, and where.");
    text = ComDescribeError(E_FAIL);
    EXPECT_STREQ(text, "What went wrong, and where.");
    CoTaskMemFree(text);
}

TEST(Dispatch, InvokeAnswersOnlyTheReservedNullInterface) {
    com::Ptr<ValueObject> object = com::make<ValueObject>(com::Variant::fromI4(7));
    IDispatch* dispatch = object->as<IDispatch>();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    const struct {
        const IID* riid;
        HRESULT expected;
    } rows[] = {
        {&IID_NULL, S_OK}, {&IID_IDispatch, DISP_E_UNKNOWNINTERFACE}, {nullptr, DISP_E_UNKNOWNINTERFACE}};
    // A refused call must also leave the result untouched, so its type is compared as well as the
    // code.
    for (const auto& row : rows) {
        com::Variant result;
        EXPECT_EQ(dispatch->lpVtbl->Invoke(dispatch, DISPID_VALUE, row.riid, 0, DISPATCH_PROPERTYGET, &none,
                                           result.put(), nullptr, nullptr),
                  row.expected);
        EXPECT_EQ(result.get().vt, row.expected == S_OK ? VT_I4 : VT_EMPTY);
    }
}
