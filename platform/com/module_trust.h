#pragma once
// Whether a component module may be loaded: the rule of registry.h, with the reason when not.
//
// The check is made on descriptors, not on names: the module is opened once, every folder from the root
// down to it is opened from its parent's descriptor without following a link, and owner and mode are
// read from those descriptors. Loading then goes through the checked descriptor (module_loader.h), so a
// file or folder swapped in after the check is never what runs.

#include "platform/com/hresult.h"

#include <string>
#include <sys/types.h>

namespace com {

// A module file, open and checked. Move-only; closes its descriptor.
class TrustedModuleFile {
public:
    TrustedModuleFile() = default;
    TrustedModuleFile(int fd, std::string realPath, dev_t device, ino_t inode);
    TrustedModuleFile(TrustedModuleFile&& other) noexcept;
    TrustedModuleFile& operator=(TrustedModuleFile&& other) noexcept;
    TrustedModuleFile(const TrustedModuleFile&) = delete;
    TrustedModuleFile& operator=(const TrustedModuleFile&) = delete;
    ~TrustedModuleFile();

    int fd() const { return m_fd; }
    const std::string& realPath() const { return m_realPath; }
    // The folder of realPath(), which the loader's $ORIGIN stands for.
    std::string folder() const;
    dev_t device() const { return m_device; }
    ino_t inode() const { return m_inode; }
    // Gives up the descriptor to the caller, who closes it.
    int release();

private:
    int m_fd = -1;
    std::string m_realPath;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// Opens the module at `path` (absolute; links in it are resolved first) and checks it and every folder
// above it. S_OK with `file` set, or the error object set and E_ACCESSDENIED (untrusted or changed
// while checked), CO_E_DLLNOTFOUND (missing, not a regular file) or E_INVALIDARG (not absolute, too long).
HRESULT openTrustedModule(const std::string& path, TrustedModuleFile& file);

// The same, for callers that only want the verdict and the real path.
HRESULT checkModule(const std::string& path, std::string& realPath);

} // namespace com
