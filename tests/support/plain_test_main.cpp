// main() of the test executables of the libraries without the toolkit: the same sandboxed
// environment as test_main.cpp (HOME and the XDG folders in a fresh temporary folder, removed at the
// end), without a QApplication, so that these tests also build and run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int removeEntry(const char* path, const struct stat*, int, FTW*) {
    return ::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/vostrel-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made)
        return 2;
    const std::string root = made;
    const std::pair<const char*, const char*> folders[] = {{"HOME", "/home"},
                                                           {"XDG_DATA_HOME", "/data"},
                                                           {"XDG_CONFIG_HOME", "/config"},
                                                           {"XDG_CACHE_HOME", "/cache"},
                                                           {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& [variable, sub] : folders) {
        const std::string folder = root + sub;
        ::mkdir(folder.c_str(), 0700);
        ::setenv(variable, folder.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ::nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    return result;
}
