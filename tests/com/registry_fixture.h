#pragma once
// A registry of the test's own: XDG_DATA_HOME points into a fresh folder for each test, and copies of
// the test module can be put into folders of the test's choosing and registered from there.

#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vostrel-registry-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        const char* previous = std::getenv("XDG_DATA_HOME");
        m_previousData = previous ? previous : "";
        ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_DATA_HOME", m_previousData.c_str(), 1);
        CoFreeUnusedLibraries();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string root() const { return m_root; }
    std::string registryFile() const { return m_root + "/data/vostrel/component-registry"; }

    std::string registryText() const {
        std::ifstream file(registryFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // A copy of the test module in `folder` (created 0755 under the test's root), 0755 itself.
    std::string copyModule(const std::string& folder = "modules") const {
        const std::string dir = m_root + "/" + folder;
        std::filesystem::create_directories(dir);
        ::chmod(dir.c_str(), 0755);
        const std::string path = dir + "/com_test_module.so";
        std::filesystem::copy_file(COM_TEST_MODULE, path, std::filesystem::copy_options::overwrite_existing);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Loads the module as the registration tool does and calls one of its registration entry points.
    static HRESULT callModule(const std::string& path, const char* entryPoint) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return E_FAIL;
        auto function = reinterpret_cast<ComDllRegisterServerFunction>(::dlsym(handle, entryPoint));
        const HRESULT hr = function ? function() : E_FAIL;
        ::dlclose(handle);
        return hr;
    }

    // Every entry under the test's root (type, mode, content or link target), to show that a call
    // changed nothing it should not have.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root)) {
            const auto status = entry.symlink_status();
            std::ostringstream d;
            d << std::oct << int(status.permissions()) << ' ';
            if (status.type() == std::filesystem::file_type::regular) {
                std::ifstream file(entry.path(), std::ios::binary);
                const std::string content{std::istreambuf_iterator<char>(file), {}};
                // Short contents as they are, so that a failure shows what changed; long ones by hash.
                if (content.size() <= 256)
                    d << "file " << content;
                else
                    d << "file of " << content.size() << " bytes, hash " << std::hash<std::string>{}(content);
            } else if (status.type() == std::filesystem::file_type::symlink) {
                d << "link " << std::filesystem::read_symlink(entry.path()).string();
            } else {
                d << "type " << int(status.type());
            }
            entries[entry.path().string()] = d.str();
        }
        return entries;
    }

    static std::string describe(HRESULT hr) {
        char* text = ComDescribeError(hr);
        std::string result = text ? text : "";
        CoTaskMemFree(text);
        return result;
    }

    static bool isLoaded(const std::string& path) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            ::dlclose(handle);
        return handle != nullptr;
    }

private:
    std::string m_root;
    std::string m_previousData;
};
