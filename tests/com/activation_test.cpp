/*
 * Tests activation end to end: finding a class by ProgID or CLSID, calling the object through
 * IDispatch, unloading its module, and the code and text that each failure gives. Every test
 * starts with the module at m_module registered but not loaded. Two probes watch it from outside,
 * isLoaded and the module's own count of live objects. CoFreeUnusedLibraries is expected to unload
 * it only after the test has dropped its objects, factories and server locks, so the order of the
 * resets matters.
 */
#include "platform/com/cpp/ptr.h"
#include "platform/com/cpp/values.h"
#include "registry_fixture.h"

#include <sys/stat.h>

namespace {

// The same value as the braced text that CreatesByProgIdAndCallsThroughDispatch passes in place of
// a ProgID, so the two must change together.
const CLSID CLSID_TestObject = {0xD4ECEEFC, 0x4BD0, 0x4C3D, {0x8A, 0xDA, 0x76, 0x03, 0x07, 0xD9, 0x6D, 0xA5}};

// Gives -1 when the module is not loaded or lacks the counter, which keeps that apart from 0, a
// loaded module with no live objects.
long liveObjects(const std::string& module) {
    // RTLD_NOLOAD finds the module only if it is already loaded, so asking cannot load it. A hit
    // still adds a reference, which dlclose must give back or the module could never unload.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto count = reinterpret_cast<long (*)()>(::dlsym(handle, "TestModuleLiveObjects"));
    const long result = count ? count() : -1;
    ::dlclose(handle);
    return result;
}

} // namespace

class ActivationTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        m_module = copyModule();
        ASSERT_EQ(callModule(m_module, "DllRegisterServer"), S_OK);
        // Registering must not leave the module loaded, or the tests could not tell what their own
        // activation did.
        ASSERT_FALSE(isLoaded(m_module));
    }
    std::string m_module;
};

TEST_F(ActivationTest, CreatesByProgIdAndCallsThroughDispatch) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Vostrel.TestObject", &clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(&clsid, &CLSID_TestObject));

    com::Ptr<IDispatch> object;
    ASSERT_EQ(ComCreateInstanceFromProgID(u"Vostrel.TestObject", &IID_IDispatch, object.putVoid()), S_OK);
    DISPID value = 0;
    ASSERT_EQ(ComDispatchIdOfName(object.get(), u"VALUE", &value), S_OK);
    EXPECT_EQ(value, 1);
    // The value goes in as text and comes back as a VT_I4, so the object converts it on the way.
    com::Variant number = com::Variant::fromString(u"32000");
    ASSERT_EQ(ComDispatchPut(object.get(), value, &number.get(), nullptr), S_OK);
    com::Variant result;
    ASSERT_EQ(ComDispatchGet(object.get(), 1, result.put(), nullptr), S_OK);
    EXPECT_EQ(result.type(), VT_I4);
    EXPECT_EQ(result.get().lVal, 32000);

    // A run-time error reaches the caller as DISP_E_EXCEPTION with all of its fields.
    EXCEPINFO info{};
    // Member 2 is the one that fails. Its scode 0x800A7FF3 carries the error number in the low 16
    // bits: 0x7FF3 is 32755. An EXCEPINFO uses either wCode or scode, hence the zero wCode.
    EXPECT_EQ(ComDispatchCall(object.get(), 2, nullptr, 0, result.put(), &info), DISP_E_EXCEPTION);
    EXPECT_EQ(ComErrorNumber(info.scode), 32755);
    EXPECT_EQ(info.scode, (HRESULT)0x800A7FF3);
    EXPECT_EQ(info.wCode, 0);
    EXPECT_EQ(std::u16string(info.bstrSource), u"TestModule");
    EXPECT_EQ(std::u16string(info.bstrDescription), u"Cancel was selected.");
    EXPECT_EQ(std::u16string(info.bstrHelpFile), u"cmdlg98.chm");
    EXPECT_EQ(info.dwHelpContext, 32755u);
    // The caller owns the strings in the record, so they are freed here, after the last check that
    // reads them.
    ComClearExcepInfo(&info);

    // A braced CLSID is accepted where a ProgID is.
    com::Ptr<IUnknown> second;
    EXPECT_EQ(ComCreateInstanceFromProgID(u"{D4ECEEFC-4BD0-4C3D-8ADA-760307D96DA5}", &IID_IUnknown,
                                          second.putVoid()),
              S_OK);
}

TEST_F(ActivationTest, UnloadsOnlyWhenNothingOfTheModuleIsAlive) {
    com::Ptr<IDispatch> first, second;
    ASSERT_EQ(
        CoCreateInstance(&CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, &IID_IDispatch, first.putVoid()),
        S_OK);
    ASSERT_EQ(
        CoCreateInstance(&CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, &IID_IDispatch, second.putVoid()),
        S_OK);
    EXPECT_EQ(liveObjects(m_module), 2);
    // Takes a reference of its own, so the first object outlives the reset of `first`.
    auto unknown = first.query<IUnknown>();
    first.reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(liveObjects(m_module), 2) << "the IUnknown reference keeps the first object";
    unknown.reset();
    second.reset();
    // The answer is 0 and not -1: releasing the last object does not unload the module by itself.
    EXPECT_EQ(liveObjects(m_module), 0);

    // A locked factory keeps the module too.
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(&CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, &IID_IClassFactory,
                               factory.putVoid()),
              S_OK);
    // The lock outlives the factory reference: after the reset the test holds no object and no
    // factory, yet the module has to stay. A factory fetched later can undo the lock.
    factory->lpVtbl->LockServer(factory.get(), 1);
    factory.reset();
    CoFreeUnusedLibraries();
    ASSERT_TRUE(isLoaded(m_module));
    ASSERT_EQ(CoGetClassObject(&CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, &IID_IClassFactory,
                               factory.putVoid()),
              S_OK);
    com::Ptr<IUnknown> viaFactory;
    // Any non-null outer object asks for aggregation, so the factory's own IUnknown will do. The
    // temporary from query lives until the call has returned.
    EXPECT_EQ(factory->lpVtbl->CreateInstance(factory.get(), factory.query<IUnknown>().get(), &IID_IUnknown,
                                              viaFactory.putVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(
        factory->lpVtbl->CreateInstance(factory.get(), nullptr, &IID_IClassFactory, viaFactory.putVoid()),
        E_NOINTERFACE);
    EXPECT_FALSE(viaFactory);
    factory->lpVtbl->LockServer(factory.get(), 0);
    factory.reset();
    // Zero also shows that the two refused creations left no object behind.
    EXPECT_EQ(liveObjects(m_module), 0);

    CoFreeUnusedLibraries();
    EXPECT_FALSE(isLoaded(m_module));
}

TEST_F(ActivationTest, ReportsWhatIsMissingOrRefused) {
    com::Ptr<IUnknown> object;
    EXPECT_EQ(ComCreateInstanceFromProgID(u"Pendlow.Nothing", &IID_IUnknown, object.putVoid()),
              CO_E_CLASSSTRING);
    // The text has to name the ProgID that was asked for, not just explain the code.
    EXPECT_NE(describe(CO_E_CLASSSTRING).find("\"Pendlow.Nothing\" is not registered"), std::string::npos);
    // The collection only serves as a non-null outer object.
    com::Ptr<ICollection> outer;
    ASSERT_EQ(ComCreateCollection(outer.put()), S_OK);
    EXPECT_EQ(CoCreateInstance(&CLSID_TestObject, outer.query<IUnknown>().get(), CLSCTX_INPROC_SERVER,
                               &IID_IUnknown, object.putVoid()),
              CLASS_E_NOAGGREGATION);

    // Entries are checked when used, not only when written.
    ::chmod(m_module.c_str(), 0757);
    // Mode 0757 gives other users the write bit (7 is 4 + 2 + 1), so the module that registered
    // without complaint in SetUp is now refused.
    EXPECT_EQ(
        CoCreateInstance(&CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, &IID_IUnknown, object.putVoid()),
        E_ACCESSDENIED);
    EXPECT_NE(describe(E_ACCESSDENIED).find("is writable by other users"), std::string::npos);
    EXPECT_FALSE(isLoaded(m_module));
    EXPECT_FALSE(object);

    std::filesystem::remove(m_module);
    EXPECT_EQ(
        CoCreateInstance(&CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, &IID_IUnknown, object.putVoid()),
        CO_E_DLLNOTFOUND);
    EXPECT_NE(describe(CO_E_DLLNOTFOUND).find(m_module), std::string::npos);

    // A FIFO in its place is refused at once: opening it must not wait for a writer.
    ASSERT_EQ(::mkfifo(m_module.c_str(), 0755), 0);
    // The code is the same as for a missing file, so only the text tells the two cases apart.
    EXPECT_EQ(
        CoCreateInstance(&CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, &IID_IUnknown, object.putVoid()),
        CO_E_DLLNOTFOUND);
    EXPECT_NE(describe(CO_E_DLLNOTFOUND).find("\"" + m_module + "\" is not a regular file"),
              std::string::npos);
    std::filesystem::remove(m_module);

    // A trusted library that is no component module.
    std::ofstream(registryFile())
        << "class\tclsid={11111111-2222-3333-4444-555555555555}\tprogid=Not.Module\tmodule="
        << std::filesystem::path(COM_TEST_MODULE).parent_path().string() << "/libplatform.so\n";
    // Opening the stream truncated the registry file, so this class is now its only entry, and the
    // temporary stream was closed at the end of its statement, before this lookup.
    EXPECT_EQ(ComCreateInstanceFromProgID(u"Not.Module", &IID_IUnknown, object.putVoid()), CO_E_ERRORINDLL);
    EXPECT_NE(describe(CO_E_ERRORINDLL).find("does not export DllGetClassObject"), std::string::npos);
}
