// A module swapped between its check and its load: the file that runs is the one that was checked.

#include "dlopen_hook.h"
#include "platform/com/cpp/ptr.h"
#include "platform/com/module_loader.h"
#include "registry_fixture.h"

#include <unistd.h>

namespace {

// Must be the class that the test module registers: activation finds the module through this id.
const CLSID CLSID_TestObject = {0xD4ECEEFC, 0x4BD0, 0x4C3D, {0x8A, 0xDA, 0x76, 0x03, 0x07, 0xD9, 0x6D, 0xA5}};

// The target's folder may not exist yet, so it is created first. The mode is set explicitly, so
// that the umask has no say in whether others can write to the copy.
void putForeignModule(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(COM_FOREIGN_MODULE, path, std::filesystem::copy_options::overwrite_existing);
    ::chmod(path.c_str(), 0755);
}

} // namespace

class LoadRaceTest : public RegistryTest {
protected:
    void TearDown() override {
        // The hooks capture locals of a test by reference. One that never ran, because the test
        // failed early, must not still be set when those locals are gone.
        runBeforeNextDlopen({});
        ::unsetenv("VOSTREL_FOREIGN_MODULE_RAN");
        // The base class tears down last, once neither the hook nor the variable can reach into
        // the next test.
        RegistryTest::TearDown();
    }
};

TEST_F(LoadRaceTest, ASwapAfterTheCheckDoesNotChangeWhatIsLoaded) {
    struct Case {
        const char* name;
        // Each case has a folder of its own, so the links and renamed folders of one do not get in
        // the way of another.
        const char* folder; // where the registered copy lives, under the test's root
        // Swaps something on the way to the module for a path that leads to the foreign module.
        void (*swap)(const std::string& root, const std::string& module);
    };
    // The swaps capture nothing, so they convert to plain function pointers; the root and the
    // module's path come in as arguments.
    const Case cases[] = {
        {"the file is replaced", "file",
         [](const std::string&, const std::string& module) {
             // The foreign file is written under another name and renamed into place. Copying over
             // the module directly would change the content of the very file that was checked,
             // instead of putting another file at its path.
             putForeignModule(module + ".new");
             ASSERT_EQ(::rename((module + ".new").c_str(), module.c_str()), 0);
         }},
        {"its folder becomes a link", "folder/modules",
         [](const std::string& root, const std::string& module) {
             // For "<root>/folder/modules/com_test_module.so" this is "<root>/folder/modules".
             const std::string folder = module.substr(0, module.rfind('/'));
             putForeignModule(root + "/elsewhere/com_test_module.so");
             // The checked folder is moved aside, not deleted: its name becomes free for the link
             // while the checked file still exists.
             ASSERT_EQ(::rename(folder.c_str(), (folder + ".checked").c_str()), 0);
             ASSERT_EQ(::symlink((root + "/elsewhere").c_str(), folder.c_str()), 0);
         }},
        {"a folder above becomes a link", "above/modules",
         [](const std::string& root, const std::string&) {
             // Only "above" is replaced, so the rest of the path, "modules/com_test_module.so",
             // has to exist in the same form below "other".
             putForeignModule(root + "/other/modules/com_test_module.so");
             ASSERT_EQ(::rename((root + "/above").c_str(), (root + "/above.checked").c_str()), 0);
             ASSERT_EQ(::symlink((root + "/other").c_str(), (root + "/above").c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string module = copyModule(c.folder);
        // Registration comes before the hook is set, so a load made for it cannot use up the hook.
        ASSERT_EQ(callModule(module, "DllRegisterServer"), S_OK);
        bool swapped = false;
        std::map<std::string, std::string> afterSwap;
        runBeforeNextDlopen([&](const char*) {
            c.swap(root(), module);
            // Taken after the swap, so that the comparison below shows only what activation itself
            // changed.
            afterSwap = snapshot();
            swapped = true;
        });

        com::Ptr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(&CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, &IID_IDispatch,
                                   object.putVoid()),
                  S_OK)
            << describe(E_FAIL);
        // Without this the test would also pass if the hook had never run and nothing had been
        // swapped.
        EXPECT_TRUE(swapped);
        EXPECT_EQ(snapshot(), afterSwap) << "activation changes no file";
        EXPECT_EQ(std::getenv("VOSTREL_FOREIGN_MODULE_RAN"), nullptr) << "the swapped-in module ran";
        DISPID value = 0;
        EXPECT_EQ(ComDispatchIdOfName(object.get(), u"Value", &value), S_OK);
        // The object goes first: as long as it lives, its module is in use and cannot be unloaded
        // before the next case.
        object.reset();
        CoFreeUnusedLibraries();
        ::unsetenv("VOSTREL_FOREIGN_MODULE_RAN");
    }
}

// The registration tool loads the library it calls DllRegisterServer in the same way.
TEST_F(LoadRaceTest, TheRegistrationToolLoadsTheFileItChecked) {
    const std::string module = copyModule();
    // The path is checked before the loader is called, so a rename made in this hook falls between
    // the two.
    runBeforeNextDlopen([&](const char*) {
        putForeignModule(module + ".new");
        ASSERT_EQ(::rename((module + ".new").c_str(), module.c_str()), 0);
    });
    com::LoadedLibrary library;
    ASSERT_EQ(com::loadTrustedModule(module, library), S_OK) << describe(E_FAIL);
    EXPECT_EQ(std::getenv("VOSTREL_FOREIGN_MODULE_RAN"), nullptr) << "the swapped-in module ran";
    // A second proof beside the variable: the symbol can be found only if the handle belongs to
    // the checked module.
    EXPECT_NE(::dlsym(library.handle, "DllRegisterServer"), nullptr) << "the foreign module has none";
    com::unloadLibrary(library);
}

// A module read through a descriptor has no folder for the loader's $ORIGIN: the library it needs
// beside it is found there, checked by the same rule and loaded through its own descriptor.
TEST_F(LoadRaceTest, ALibraryBesideTheModuleIsCheckedAndLoadedToo) {
    const std::string folder = root() + "/with-library";
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    const std::string module = folder + "/com_dependent_module.so";
    // The copy keeps the file name of the built library, because the module asks for it by that
    // name.
    const std::string library = folder + "/" + std::filesystem::path(COM_TEST_DEPENDENCY).filename().string();
    std::filesystem::copy_file(COM_DEPENDENT_MODULE, module);
    std::filesystem::copy_file(COM_TEST_DEPENDENCY, library);
    ::chmod(module.c_str(), 0755);

    ::chmod(library.c_str(), 0757);
    com::LoadedLibrary loaded;
    // The library's mode is 0757 here, which lets others write to it, while the module itself is
    // 0755. The refusal can therefore come only from the check of the library.
    EXPECT_EQ(com::loadTrustedModule(module, loaded), E_ACCESSDENIED);
    const std::string message = describe(E_ACCESSDENIED);
    EXPECT_NE(message.find("\"" + library + "\" is writable by other users"), std::string::npos) << message;
    EXPECT_FALSE(isLoaded(module));
    EXPECT_FALSE(isLoaded(library));

    ::chmod(library.c_str(), 0755);
    // Nothing but the library's mode has changed since the refusal, so this success shows that the
    // mode was the reason.
    ASSERT_EQ(com::loadTrustedModule(module, loaded), S_OK) << describe(E_FAIL);
    EXPECT_TRUE(isLoaded(library)) << "the copy beside the module, not the one of the build";
    // DependentValue is called, not just looked up, to show that the module works with the library
    // it was given.
    auto value = reinterpret_cast<int (*)()>(::dlsym(loaded.handle, "DependentValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 7);
    com::unloadLibrary(loaded);
}
