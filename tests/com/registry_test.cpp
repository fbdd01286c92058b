/*
 * Registers classes and type libraries in a registry under a temporary folder and checks what can
 * then be looked up. Registration takes two routes: a copy of the test module is loaded and its
 * exported entry points are called, or a descriptor built here goes straight to ComRegisterModule.
 * The results are read back through the lookup calls and also from the registry file itself, so
 * the stored format is held fixed too. Where a call must fail, the error description is often
 * checked for the class or path concerned.
 */
#include "registry_fixture.h"

#include <unistd.h>

namespace {

// These two repeat the values in test_module.cpp, which shares no header with the tests; a change
// to one copy must be made in the other.
const CLSID CLSID_TestObject = {0xD4ECEEFC, 0x4BD0, 0x4C3D, {0x8A, 0xDA, 0x76, 0x03, 0x07, 0xD9, 0x6D, 0xA5}};
const GUID LIBID_TestModule = {0xF75309D0, 0x5B85, 0x4871, {0x9B, 0x29, 0x4E, 0x5B, 0x79, 0x8B, 0x2C, 0x99}};
const CLSID CLSID_Other = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// A descriptor that registers a class served by this test program itself (its folder is trusted).
ComRegistrationDescriptor ownDescriptor(const ComClassRegistration& c) {
    // The descriptor stores the address of the registration, so the argument must outlive it; the
    // callers pass named locals. The last field is an address inside this program, where the test
    // module gives the address of one of its own constants.
    return {sizeof(ComRegistrationDescriptor), 1, &c, nullptr, reinterpret_cast<const void*>(&ownDescriptor)};
}

} // namespace

TEST_F(RegistryTest, RegistersClassAndTypeLibraryAndFindsThem) {
    const std::string module = copyModule();
    ASSERT_EQ(callModule(module, "DllRegisterServer"), S_OK);

    ComClassEntry entry;
    ASSERT_EQ(ComFindClassByProgId("Vostrel.TestObject", &entry), S_OK);
    EXPECT_TRUE(IsEqualGUID(&entry.clsid, &CLSID_TestObject));
    EXPECT_EQ(std::string(entry.modulePath), module);
    EXPECT_EQ(entry.flags, COM_CLASS_CONTROL);
    EXPECT_EQ(entry.miscStatus, 0x20191u);
    EXPECT_EQ(entry.toolboxBitmap, 30000u);
    EXPECT_EQ(entry.threading, ComThreadingApartment);
    ASSERT_EQ(ComFindClass(&CLSID_TestObject, &entry), S_OK);
    EXPECT_EQ(std::string(entry.progId), "Vostrel.TestObject");

    ComTypeLibEntry library;
    ASSERT_EQ(ComFindTypeLib(&LIBID_TestModule, &library), S_OK);
    EXPECT_EQ(library.majorVersion, 4);
    EXPECT_EQ(library.minorVersion, 0);
    EXPECT_EQ(library.lcid, 0u);
    EXPECT_EQ(std::string(library.helpString), "Test module");
    EXPECT_EQ(std::string(library.modulePath), module);

    const std::string text = registryText();
    // Tabs separate the fields and a newline ends the line. The number 0x20191 is padded to eight
    // hexadecimal digits, the toolbox number is decimal, and a flag that is not set is still
    // written, as creatable=0.
    EXPECT_NE(
        text.find("class\tclsid={D4ECEEFC-4BD0-4C3D-8ADA-760307D96DA5}\tprogid=Vostrel.TestObject\tmodule=" +
                  module + "\tcontrol=1\tcreatable=0\tmisc=0x00020191\ttoolbox=30000\tthreading=apartment\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            "typelib\tlibid={F75309D0-5B85-4871-9B29-4E5B798B2C99}\tversion=4.0\tlcid=0\tname=TestModule"),
        std::string::npos)
        << text;

    // Registering again replaces, it does not add; unregistering removes both entries.
    ASSERT_EQ(callModule(module, "DllRegisterServer"), S_OK);
    EXPECT_EQ(registryText(), text);
    ASSERT_EQ(callModule(module, "DllUnregisterServer"), S_OK);
    EXPECT_EQ(ComFindClass(&CLSID_TestObject, &entry), REGDB_E_CLASSNOTREG);
    EXPECT_NE(describe(REGDB_E_CLASSNOTREG)
                  .find("{D4ECEEFC-4BD0-4C3D-8ADA-760307D96DA5} is not registered in \"" + registryFile()),
              std::string::npos);
    EXPECT_EQ(ComFindTypeLib(&LIBID_TestModule, &library), TYPE_E_LIBNOTREGISTERED);
}

TEST_F(RegistryTest, WritesBesideAndRenamesLeavingNothingElse) {
    // Both registrations claim one ProgID but differ in class, flags and threading, so the entry
    // found later tells which of them won.
    const ComClassRegistration first = {CLSID_TestObject, "Vostrel.First", 0, 0, 0, ComThreadingApartment};
    const ComClassRegistration second = {CLSID_Other, "Vostrel.First", COM_CLASS_CREATABLE, 0,
                                         0,           ComThreadingBoth};
    ComRegistrationDescriptor d = ownDescriptor(first);
    ASSERT_EQ(ComRegisterModule(&d), S_OK);
    struct stat before {};
    ASSERT_EQ(::stat(registryFile().c_str(), &before), 0);

    // The same ProgID under another class moves to that class.
    d = ownDescriptor(second);
    ASSERT_EQ(ComRegisterModule(&d), S_OK);
    struct stat after {};
    ASSERT_EQ(::stat(registryFile().c_str(), &after), 0);
    // The new file is made while the old one still exists, so the two cannot share an inode
    // number; writing into the old file would leave st_ino as it was.
    EXPECT_NE(before.st_ino, after.st_ino) << "the file is replaced by a rename, not rewritten in place";

    ComClassEntry entry;
    ASSERT_EQ(ComFindClassByProgId("Vostrel.First", &entry), S_OK);
    EXPECT_TRUE(IsEqualGUID(&entry.clsid, &CLSID_Other));
    EXPECT_EQ(entry.threading, ComThreadingBoth);
    EXPECT_EQ(ComFindClass(&CLSID_TestObject, &entry), REGDB_E_CLASSNOTREG);

    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(root() + "/data/vostrel"))
        names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"component-registry", "component-registry.lock"}));
}

TEST_F(RegistryTest, ReadsEscapedFields) {
    std::filesystem::create_directories(root() + "/data/vostrel");
    // %09 stands for a tab and %25 for a percent sign; a raw tab would end the progid field after
    // A. The comment line and the unknown field "future" must not stop the entry from being read.
    // The temporary stream closes at the end of the statement, so the lookup sees the full text.
    std::ofstream(registryFile()) << "# comment\n"
                                  << "class\tclsid={11111111-2222-3333-4444-555555555555}\tprogid=A%09B\t"
                                     "module=/opt/with%25percent/m.so\tfuture=kept\n";
    ComClassEntry entry;
    ASSERT_EQ(ComFindClass(&CLSID_Other, &entry), S_OK);
    EXPECT_EQ(std::string(entry.progId), "A\tB");
    EXPECT_EQ(std::string(entry.modulePath), "/opt/with%percent/m.so");
}

TEST_F(RegistryTest, WriteFailureIsReportedWithThePath) {
    // A regular file stands where the data folder should be, so no folder can be created below it,
    // not even by root, whom permission bits would not stop.
    std::ofstream(root() + "/not-a-folder") << "x";
    ::setenv("XDG_DATA_HOME", (root() + "/not-a-folder").c_str(), 1);
    const ComClassRegistration c = {CLSID_TestObject, "Vostrel.First", 0, 0, 0, ComThreadingApartment};
    const ComRegistrationDescriptor d = ownDescriptor(c);
    EXPECT_EQ(ComRegisterModule(&d), REGDB_E_WRITEREGDB);
    EXPECT_NE(describe(REGDB_E_WRITEREGDB).find(root() + "/not-a-folder/vostrel"), std::string::npos);
}

TEST_F(RegistryTest, RefusesModulesOthersCanChange) {
    struct Case {
        const char* name;
        // The module, its folder and the folder above that.
        void (*spoil)(const std::string& module, const std::string& folder, const std::string& above);
        const char* reason;
        bool needsRoot;
    };
    const Case cases[] = {
        {"module o+w",
         [](const std::string& m, const std::string&, const std::string&) { ::chmod(m.c_str(), 0757); },
         "is writable by other users", false},
        {"folder o+w",
         [](const std::string&, const std::string& f, const std::string&) { ::chmod(f.c_str(), 0757); },
         "is writable by other users", false},
        {"module g+w, shared group",
         [](const std::string& m, const std::string&, const std::string&) {
             ASSERT_EQ(::chown(m.c_str(), geteuid(), 100), 0);
             ::chmod(m.c_str(), 0775);
         },
         "is writable by the members of the group", true},
        {"module of another user",
         [](const std::string& m, const std::string&, const std::string&) {
             // Inside a lambda ASSERT_EQ leaves only the lambda: a failed chown is recorded, but
             // the loop goes on with the case.
             ASSERT_EQ(::chown(m.c_str(), 65534, 65534), 0);
         },
         "is owned by", true},
        {"folder of another user",
         [](const std::string&, const std::string& f, const std::string&) {
             ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
         },
         "is owned by", true},
        // Whoever can rename a folder further up can put another module in the checked one's place.
        {"folder above o+w",
         [](const std::string&, const std::string&, const std::string& a) { ::chmod(a.c_str(), 0757); },
         "is writable by other users", false},
        {"folder above of another user",
         [](const std::string&, const std::string&, const std::string& a) {
             ASSERT_EQ(::chown(a.c_str(), 65534, 65534), 0);
         },
         "is owned by", true},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0)
            continue;
        const std::string module = copyModule("case" + std::to_string(folder++) + "/lib");
        // The copy must pass before it is spoilt, so that the refusal below can only come from
        // this case's one change.
        ASSERT_EQ(ComCheckModuleTrusted(module.c_str()), S_OK) << describe(E_FAIL);
        // For .../case0/lib/com_test_module.so this gives .../case0/lib as the folder and
        // .../case0 as the one above.
        const std::string own = module.substr(0, module.rfind('/'));
        c.spoil(module, own, own.substr(0, own.rfind('/')));
        // Taken after the spoiling, so that change is not counted. callModule returns E_FAIL when
        // a module does not load, so E_ACCESSDENIED below means that it loaded and its
        // registration was refused; even a new data folder would then show up as a difference.
        const auto before = snapshot();
        EXPECT_EQ(ComCheckModuleTrusted(module.c_str()), E_ACCESSDENIED);
        const std::string message = describe(E_ACCESSDENIED);
        EXPECT_NE(message.find(module), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // A module there cannot register itself either, and nothing is written.
        EXPECT_EQ(callModule(module, "DllRegisterServer"), E_ACCESSDENIED);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(ComCheckModuleTrusted("relative/m.so"), E_INVALIDARG);
    EXPECT_EQ(ComCheckModuleTrusted((root() + "/missing.so").c_str()), CO_E_DLLNOTFOUND);
    EXPECT_NE(describe(CO_E_DLLNOTFOUND).find("missing.so\" cannot be found"), std::string::npos);
}
