// What a module file must be before the loader may have it: whole, and needing no library that the
// loader would take from a place no check covers.

#include "platform/com/module_loader.h"
#include "registry_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeFile(const std::string& path, const std::string& content, mode_t mode) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    ::chmod(path.c_str(), mode);
}

// The module's bytes with every `from` replaced by `to` of the same length (a string of its dynamic
// section, such as the name of a library it needs).
std::string patched(const std::string& module, const std::string& from, const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    std::string bytes = contentOf(module);
    std::size_t count = 0;
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()), ++count)
        bytes.replace(at, from.size(), to);
    EXPECT_GT(count, 0u) << from;
    return bytes;
}

// Restores the current folder at the end of a test that moved it.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

const std::string dependencyName = std::filesystem::path(COM_TEST_DEPENDENCY).filename().string();

} // namespace

class ModuleCheckTest : public RegistryTest {
protected:
    std::string folder(const std::string& name, mode_t mode) const {
        const std::string path = root() + "/" + name;
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
};

// A library needed by a path ("./lib.so") is taken by the loader from the host's current folder, where
// anyone may have put one: the module is refused and nothing of it or the library is loaded.
TEST_F(ModuleCheckTest, ALibraryNeededByAPathIsRefusedAndNamed) {
    ASSERT_EQ(dependencyName.substr(0, 3), "lib");
    const std::string byPath = "./b" + dependencyName.substr(3); // of the same length
    const std::string modules = folder("modules", 0755);
    const std::string module = modules + "/by_path.so";
    writeFile(module, patched(COM_DEPENDENT_MODULE, dependencyName, byPath), 0755);
    const std::string shared = folder("shared", 0777);
    const std::string planted = shared + "/" + byPath.substr(2);
    writeFile(planted, contentOf(COM_TEST_DEPENDENCY), 0755);

    CurrentFolder inShared(shared);
    com::LoadedLibrary loaded;
    EXPECT_EQ(com::loadTrustedModule(module, loaded), E_ACCESSDENIED);
    const std::string message = describe(E_ACCESSDENIED);
    EXPECT_NE(message.find("needs the library \"" + byPath + "\" by a path"), std::string::npos) << message;
    EXPECT_FALSE(isLoaded(module));
    EXPECT_FALSE(isLoaded(planted));
}

// A library the loader finds by name in a folder the module lists (other than its own) is checked by
// the module's rule: one that others can change is refused.
TEST_F(ModuleCheckTest, ALibraryInAListedFolderThatOthersCanChangeIsRefused) {
    // A folder whose path is as long as "$ORIGIN", so that the module's list can name it instead.
    std::string listed;
    for (char first = 'a'; listed.empty() && first <= 'z'; ++first)
        for (char second = 'a'; listed.empty() && second <= 'z'; ++second) {
            const std::string candidate = std::string("/tmp/") + first + second;
            if (::mkdir(candidate.c_str(), 0777) == 0)
                listed = candidate;
        }
    ASSERT_FALSE(listed.empty());
    ::chmod(listed.c_str(), 0777);
    const std::string library = listed + "/" + dependencyName;
    writeFile(library, contentOf(COM_TEST_DEPENDENCY), 0755);
    const std::string module = folder("modules", 0755) + "/listed.so";
    writeFile(module, patched(COM_DEPENDENT_MODULE, "$ORIGIN", listed), 0755);

    com::LoadedLibrary loaded;
    const HRESULT hr = com::loadTrustedModule(module, loaded);
    const std::string message = describe(hr);
    std::filesystem::remove_all(listed);
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_NE(message.find("\"" + listed + "\""), std::string::npos) << message;
    EXPECT_NE(message.find("is writable by other users"), std::string::npos) << message;
    EXPECT_FALSE(isLoaded(module));
}

// A module file cut short (a copy that stopped, a full disk) would be mapped past its end and kill the
// host with SIGBUS at its first touch: it is refused with the reason, wherever the cut falls (in the
// program headers, in the first segment, after the code).
TEST_F(ModuleCheckTest, AModuleCutShortIsRefusedWithTheReason) {
    const std::string whole = contentOf(COM_TEST_MODULE);
    const std::string modules = folder("modules", 0755);
    for (const std::size_t size : {std::size_t(100), std::size_t(0x1000), std::size_t(0x3000)}) {
        SCOPED_TRACE(size);
        const std::string module = modules + "/cut_" + std::to_string(size) + ".so";
        writeFile(module, whole.substr(0, size), 0755);
        com::LoadedLibrary loaded;
        EXPECT_EQ(com::loadTrustedModule(module, loaded), CO_E_ERRORINDLL);
        const std::string message = describe(CO_E_ERRORINDLL);
        EXPECT_NE(message.find("\"" + module + "\" cannot be loaded: it is cut short"), std::string::npos)
            << message;
        EXPECT_NE(message.find("the file has " + std::to_string(size)), std::string::npos) << message;
    }
}
