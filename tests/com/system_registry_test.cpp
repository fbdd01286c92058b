// The system registry files in the data folders: an installed package's classes are found by every user,
// the user's own entries come first, changes go to the user's file only, a system file someone else
// could have changed is not believed, and modules a system file names relative to itself move with it.

#include "platform/com/cpp/ptr.h"
#include "platform/com/registry_store.h"
#include "registry_fixture.h"

#include <sys/stat.h>

namespace {

// The line builders below spell these identifiers out as text, so the bytes here and the text
// there have to be changed together.
const CLSID CLSID_Shared = {0x5A5A5A5A, 0x1234, 0x4321, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
const GUID LIBID_Shared = {0x6B6B6B6B, 0x1234, 0x4321, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08}};

// Builds one complete line, newline included, so that lines can be joined into a file by plain
// concatenation. The arguments go in unescaped and must hold no tab or percent sign; fields such
// as threading are left out.
std::string classLine(const char* progId, const std::string& module) {
    return std::string("class\tclsid={5A5A5A5A-1234-4321-8001-020304050607}\tprogid=") + progId +
           "\tmodule=" + module + "\tcontrol=1\n";
}

std::string typeLibLine(const std::string& version, const std::string& module) {
    return "typelib\tlibid={6B6B6B6B-1234-4321-8001-020304050608}\tversion=" + version +
           "\tlcid=0\tname=Shared\tmodule=" + module + "\n";
}

class SystemRegistryTest : public RegistryTest {
protected:
    void SetUp() override {
        // root() is empty until the base class has made the folder, so this comes first.
        RegistryTest::SetUp();
        const char* previous = std::getenv("XDG_DATA_DIRS");
        m_previousDirs = previous ? previous : "";
        ::setenv("XDG_DATA_DIRS", (root() + "/first:relative/ignored:" + root() + "/second").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_DATA_DIRS", m_previousDirs.c_str(), 1);
        RegistryTest::TearDown();
    }

    // Writes <root>/<dataDir>/vostrel/component-registry, 0644 in 0755 folders, as a package installs it.
    std::string writeSystemFile(const std::string& dataDir, const std::string& text) const {
        const std::string folder = root() + "/" + dataDir + "/vostrel";
        std::filesystem::create_directories(folder);
        // mkdtemp makes the root 0700; chmod sets the exact modes here whatever the umask, so a
        // test starts from permissions that the registry accepts.
        for (const std::string& dir : {root(), root() + "/" + dataDir, folder})
            ::chmod(dir.c_str(), 0755);
        const std::string path = folder + "/component-registry";
        std::ofstream(path) << text;
        ::chmod(path.c_str(), 0644);
        return path;
    }

    void writeUserFile(const std::string& text) const {
        std::filesystem::create_directories(root() + "/data/vostrel");
        // Opening the stream truncates the file, so each call replaces the user's entries instead
        // of adding to them.
        std::ofstream(registryFile()) << text;
    }

    static std::string moduleOf(const CLSID& clsid) {
        ComClassEntry entry;
        // Lookup only reports the stored path and loads nothing: the tests use paths such as
        // /second/m.so without creating them. Each kind of failure gives the same marker text.
        return ComFindClass(&clsid, &entry) == S_OK ? entry.modulePath : "<not found>";
    }

    static std::string moduleByProgId(const char* progId) {
        ComClassEntry entry;
        return ComFindClassByProgId(progId, &entry) == S_OK ? entry.modulePath : "<not found>";
    }

private:
    std::string m_previousDirs;
};

} // namespace

TEST_F(SystemRegistryTest, DataFoldersAreSearchedInOrderAndRelativeOnesSkipped) {
    EXPECT_EQ(com::registry::systemFilePaths(),
              (std::vector<std::string>{root() + "/first/vostrel/component-registry",
                                        root() + "/second/vostrel/component-registry"}));
    ::unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(com::registry::systemFilePaths(),
              (std::vector<std::string>{"/usr/local/share/vostrel/component-registry",
                                        "/usr/share/vostrel/component-registry"}));
}

TEST_F(SystemRegistryTest, UserEntriesComeFirstThenEachSystemFileInOrder) {
    // The test starts with the last folder and adds a file of higher rank at each step, so the
    // lookups show the new file taking over, and also that changes on disk are seen by the next
    // call.
    writeSystemFile("second", classLine("Shared.Control", "/second/m.so") +
                                  typeLibLine("1.0", "/second/t.so") + typeLibLine("2.0", "/second/t2.so"));
    EXPECT_EQ(moduleOf(CLSID_Shared), "/second/m.so");
    EXPECT_EQ(moduleByProgId("Shared.Control"), "/second/m.so");

    writeSystemFile("first", classLine("Shared.Control", "/first/m.so") + typeLibLine("2.0", "/first/t2.so"));
    EXPECT_EQ(moduleOf(CLSID_Shared), "/first/m.so");

    // The user's entry hides a system one with the same class identifier, and one with the same ProgID.
    writeUserFile(classLine("Shared.Control", "/user/m.so"));
    EXPECT_EQ(moduleOf(CLSID_Shared), "/user/m.so");
    // The class identifier differs now, so only the shared ProgID can make this entry win over the
    // system ones.
    writeUserFile("class\tclsid={00000000-1234-4321-8001-020304050607}\tprogid=Shared.Control\t"
                  "module=/user/other.so\n");
    EXPECT_EQ(moduleByProgId("Shared.Control"), "/user/other.so");

    // Type libraries: the newest version wins, and of one version the earlier file.
    ComTypeLibEntry library;
    ASSERT_EQ(ComFindTypeLib(&LIBID_Shared, &library), S_OK);
    EXPECT_EQ(library.majorVersion, 2);
    EXPECT_EQ(std::string(library.modulePath), "/first/t2.so");
}

TEST_F(SystemRegistryTest, ChangesGoToTheUsersFileOnly) {
    const std::string module = copyModule();
    const std::string systemText = classLine("Shared.Control", "/second/m.so");
    const std::string systemFile = writeSystemFile("second", systemText);

    ASSERT_EQ(callModule(module, "DllRegisterServer"), S_OK);
    ASSERT_EQ(callModule(module, "DllUnregisterServer"), S_OK);
    const auto systemNow = [&] {
        std::ifstream file(systemFile);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_EQ(systemNow(), systemText);
    // Lookups see the user's and the system's entries together; writing that combined view back
    // would copy Shared.Control into the user's file.
    EXPECT_EQ(registryText().find("Shared.Control"), std::string::npos);
    EXPECT_EQ(moduleOf(CLSID_Shared), "/second/m.so");
}

TEST_F(SystemRegistryTest, SystemFileOthersCanChangeIsNotBelieved) {
    const std::string systemFile = writeSystemFile("second", classLine("Shared.Control", "/second/m.so"));
    // Each mode adds one bit, write permission for others: 0644 becomes 0646 and 0755 becomes
    // 0757.
    const struct {
        const char* name;
        std::string path;
        mode_t mode;
    } spoilt[] = {
        {"file o+w", systemFile, 0646},
        {"folder o+w", root() + "/second/vostrel", 0757},
    };
    for (const auto& c : spoilt) {
        SCOPED_TRACE(c.name);
        struct stat before {};
        ASSERT_EQ(::stat(c.path.c_str(), &before), 0);
        ::chmod(c.path.c_str(), c.mode);
        ComClassEntry entry;
        // A file that is not believed counts as having no entries, so the result is the ordinary
        // not-registered code.
        EXPECT_EQ(ComFindClass(&CLSID_Shared, &entry), REGDB_E_CLASSNOTREG);
        EXPECT_NE(describe(REGDB_E_CLASSNOTREG).find("nor in a system registry"), std::string::npos);
        ::chmod(c.path.c_str(), before.st_mode & 07777);
        // With the old mode back the entry is found again, so a refusal is not remembered, and the
        // next case starts with only its own change.
        EXPECT_EQ(moduleOf(CLSID_Shared), "/second/m.so");
    }
}

TEST_F(SystemRegistryTest, ModulesNamedRelativeToTheSystemFileMoveWithTheTree) {
    // An installed tree: share/vostrel/component-registry naming lib/vostrel/<module> from where it lies.
    copyModule("tree/lib/vostrel");
    // From tree/share/vostrel the two steps up lead to tree, and from there down to lib/vostrel.
    const std::string relative = "../../lib/vostrel/com_test_module.so";
    const std::string testObject =
        "class\tclsid={D4ECEEFC-4BD0-4C3D-8ADA-760307D96DA5}\tprogid=Vostrel.TestObject"
        "\tcontrol=0\tcreatable=1\tmodule=";
    writeSystemFile("tree/share", testObject + relative + "\n" + typeLibLine("1.0", relative));
    std::filesystem::rename(root() + "/tree", root() + "/moved");
    // Reached through a link to its folder, the file still names modules from where it really lies.
    std::filesystem::create_directories(root() + "/linked");
    ::chmod((root() + "/linked").c_str(), 0755);
    // Taken by its text alone, the path from linked/vostrel would lead to lib/vostrel directly
    // under the root, where nothing lies; only the link's target gives the moved module.
    std::filesystem::create_directory_symlink(root() + "/moved/share/vostrel", root() + "/linked/vostrel");

    const std::string moved = root() + "/moved/lib/vostrel/com_test_module.so";
    for (const std::string& dataDirs : {root() + "/moved/share", root() + "/linked"}) {
        SCOPED_TRACE(dataDirs);
        ::setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        EXPECT_EQ(moduleByProgId("Vostrel.TestObject"), moved);
        ComTypeLibEntry library;
        ASSERT_EQ(ComFindTypeLib(&LIBID_Shared, &library), S_OK);
        EXPECT_EQ(std::string(library.modulePath), moved);
        com::Ptr<IUnknown> object;
        const HRESULT hr =
            ComCreateInstanceFromProgID(u"Vostrel.TestObject", &IID_IUnknown, object.putVoid());
        EXPECT_EQ(hr, S_OK) << describe(hr);
        // isLoaded asks with RTLD_NOLOAD, so it cannot load the module itself; activation must
        // have loaded this very path.
        EXPECT_TRUE(isLoaded(moved));
    }

    // The user's own registry is read relative to nothing: such an entry is refused, not guessed at.
    writeUserFile(testObject + relative + "\n");
    com::Ptr<IUnknown> object;
    // XDG_DATA_DIRS still names the linked folder, whose entry worked a moment ago. The user's
    // entry comes first and its refusal ends the search, with no fallback to the system one.
    EXPECT_TRUE(FAILED(ComCreateInstanceFromProgID(u"Vostrel.TestObject", &IID_IUnknown, object.putVoid())));
}
