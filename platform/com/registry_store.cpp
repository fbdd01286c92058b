#include "platform/com/registry_store.h"
#include "platform/com/error_info.h"
#include "platform/fs/fs_error.h"
#include "platform/fs/replacing_file.h"
#include "platform/com/module_trust.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace com::registry {

namespace {

constexpr const char* source = "Component registry";

std::string dataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.local/share";
}

HRESULT fail(HRESULT hr, const std::string& what, const std::string& path, int error) {
    const std::string message = what + " \"" + path + "\": " + platform::fs::reasonText(error) + ".";
    return ComSetError(hr, source, message.c_str());
}

bool makeFolders(const std::string& path) {
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        const std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\t')
            out += "%09";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex(text.substr(i + 1, 2));
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                out += char(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string guidText(const GUID& guid) {
    char text[COM_GUID_STRING_LENGTH + 1];
    ComGuidToString(&guid, text);
    return text;
}

std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

const char* threadingName(ComThreading threading) {
    switch (threading) {
    case ComThreadingFree:
        return "free";
    case ComThreadingBoth:
        return "both";
    default:
        return "apartment";
    }
}

ComThreading threadingFrom(std::string_view name) {
    if (name == "free")
        return ComThreadingFree;
    if (name == "both")
        return ComThreadingBoth;
    return ComThreadingApartment;
}

uint32_t numberFrom(const std::string& text) {
    return uint32_t(std::strtoul(text.c_str(), nullptr, 0));
}

// Splits a line into its kind and its key=value fields.
std::vector<std::pair<std::string, std::string>> fields(std::string_view line, std::string& kind) {
    std::vector<std::pair<std::string, std::string>> result;
    size_t start = 0;
    bool first = true;
    while (start <= line.size()) {
        const size_t end = std::min(line.find('\t', start), line.size());
        const std::string_view field = line.substr(start, end - start);
        if (first) {
            kind = std::string(field);
            first = false;
        } else if (const size_t equals = field.find('='); equals != std::string_view::npos) {
            result.emplace_back(std::string(field.substr(0, equals)), unescape(field.substr(equals + 1)));
        }
        start = end + 1;
    }
    return result;
}

} // namespace

std::string filePath() {
    const std::string folder = dataFolder();
    if (folder.empty()) {
        ComSetError(E_FAIL, source,
                    "The component registry has no folder: neither XDG_DATA_HOME nor HOME names one.");
        return {};
    }
    return folder + "/vostrel/component-registry";
}

std::string serialise(const Contents& contents) {
    std::string out = "# Component registry: classes and type libraries of registered component modules.\n";
    for (const ClassRecord& c : contents.classes) {
        out += "class\tclsid=" + guidText(c.clsid) + "\tprogid=" + escape(c.progId) +
               "\tmodule=" + escape(c.module) + "\tcontrol=" + ((c.flags & COM_CLASS_CONTROL) ? "1" : "0") +
               "\tcreatable=" + ((c.flags & COM_CLASS_CREATABLE) ? "1" : "0") +
               "\tmisc=" + hex32(c.miscStatus) + "\ttoolbox=" + std::to_string(c.toolboxBitmap) +
               "\tthreading=" + threadingName(c.threading) + "\n";
    }
    for (const TypeLibRecord& t : contents.typeLibs) {
        out += "typelib\tlibid=" + guidText(t.libid) + "\tversion=" + std::to_string(t.majorVersion) + "." +
               std::to_string(t.minorVersion) + "\tlcid=" + std::to_string(t.lcid) +
               "\tname=" + escape(t.name) + "\thelp=" + escape(t.helpString) +
               "\tmodule=" + escape(t.module) + "\n";
    }
    return out;
}

Contents parse(std::string_view text) {
    Contents contents;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        std::string kind;
        const auto values = fields(line, kind);
        if (kind == "class") {
            ClassRecord record;
            bool hasClsid = false;
            for (const auto& [key, value] : values) {
                if (key == "clsid")
                    hasClsid = SUCCEEDED(ComGuidFromString(value.c_str(), &record.clsid));
                else if (key == "progid")
                    record.progId = value;
                else if (key == "module")
                    record.module = value;
                else if (key == "control")
                    record.flags |= value == "1" ? COM_CLASS_CONTROL : 0;
                else if (key == "creatable")
                    record.flags |= value == "1" ? COM_CLASS_CREATABLE : 0;
                else if (key == "misc")
                    record.miscStatus = numberFrom(value);
                else if (key == "toolbox")
                    record.toolboxBitmap = numberFrom(value);
                else if (key == "threading")
                    record.threading = threadingFrom(value);
            }
            if (hasClsid && !record.module.empty())
                contents.classes.push_back(std::move(record));
        } else if (kind == "typelib") {
            TypeLibRecord record;
            bool hasLibid = false;
            for (const auto& [key, value] : values) {
                if (key == "libid") {
                    hasLibid = SUCCEEDED(ComGuidFromString(value.c_str(), &record.libid));
                } else if (key == "version") {
                    char* end = nullptr;
                    record.majorVersion = uint16_t(std::strtoul(value.c_str(), &end, 10));
                    record.minorVersion = uint16_t(*end == '.' ? std::strtoul(end + 1, nullptr, 10) : 0);
                } else if (key == "lcid") {
                    record.lcid = numberFrom(value);
                } else if (key == "name") {
                    record.name = value;
                } else if (key == "help") {
                    record.helpString = value;
                } else if (key == "module") {
                    record.module = value;
                }
            }
            if (hasLibid)
                contents.typeLibs.push_back(std::move(record));
        }
    }
    return contents;
}

namespace {

HRESULT readFile(const std::string& path, Contents& contents) {
    contents = Contents{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return S_OK;
        return fail(REGDB_E_READREGDB, "Could not open the component registry", path, errno);
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail(REGDB_E_READREGDB, "Could not read the component registry", path, error);
        }
        if (got == 0)
            break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    contents = parse(text);
    return S_OK;
}

// The registry replaces its file the one way the platform replaces a file: written in full beside it,
// flushed to the disk, renamed over it, and the rename flushed too.
HRESULT writeBesideAndRename(const std::string& path, const std::string& text) {
    namespace fs = platform::fs;
    const std::string folder = path.substr(0, path.rfind('/'));
    auto opened = fs::system::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (!opened)
        return fail(REGDB_E_WRITEREGDB, "Could not write the component registry beside", path,
                    opened.error().code);
    auto created = fs::ReplacingFile::create(opened.value().get(), path.substr(path.rfind('/') + 1), 0600);
    if (!created)
        return fail(REGDB_E_WRITEREGDB, "Could not write the component registry beside", path,
                    created.error().code);
    fs::ReplacingFile& file = created.value();
    (void)file.write(text.data(), text.size()); // a failure sticks, and the commit returns it
    if (auto put = file.commit(fs::Replace::Yes, fs::Durability::Flushed); !put)
        return fail(REGDB_E_WRITEREGDB, "Could not write the component registry", path, put.error().code);
    return S_OK;
}

} // namespace

std::vector<std::string> systemFilePaths() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    std::vector<std::string> paths;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string_view folder = list.substr(start, end - start);
        // Relative entries are ignored, as the base directory rules ask.
        if (!folder.empty() && folder[0] == '/')
            paths.push_back(std::string(folder) + "/vostrel/component-registry");
        start = end + 1;
    }
    return paths;
}

namespace {

// Adds what `system` holds that the entries already in `contents` do not shadow: the same class
// identifier or ProgID for a class, the same library, version and locale for a type library.
void addUnshadowed(Contents& contents, Contents system) {
    for (ClassRecord& record : system.classes) {
        const bool shadowed =
            std::any_of(contents.classes.begin(), contents.classes.end(), [&](const auto& c) {
                return IsEqualGUID(&c.clsid, &record.clsid) || c.progId == record.progId;
            });
        if (!shadowed)
            contents.classes.push_back(std::move(record));
    }
    for (TypeLibRecord& record : system.typeLibs) {
        const bool shadowed =
            std::any_of(contents.typeLibs.begin(), contents.typeLibs.end(), [&](const auto& t) {
                return IsEqualGUID(&t.libid, &record.libid) && t.majorVersion == record.majorVersion &&
                       t.minorVersion == record.minorVersion && t.lcid == record.lcid;
            });
        if (!shadowed)
            contents.typeLibs.push_back(std::move(record));
    }
}

} // namespace

HRESULT load(Contents& contents) {
    const std::string path = filePath();
    if (path.empty())
        return REGDB_E_READREGDB;
    if (const HRESULT hr = readFile(path, contents); FAILED(hr))
        return hr;
    // A system file is only a fallback: one that is missing, unreadable or that someone other than root
    // or the user could have changed is passed over, so it can neither break nor steer the user's own.
    for (const std::string& systemPath : systemFilePaths()) {
        std::string realPath;
        Contents system;
        if (FAILED(com::checkModule(systemPath, realPath)) || FAILED(readFile(realPath, system)))
            continue;
        addUnshadowed(contents, std::move(system));
    }
    // A passed-over system file leaves no error object behind for the caller to mistake as its own.
    SetErrorInfo(0, nullptr);
    return S_OK;
}

HRESULT update(const std::function<void(Contents&)>& change) {
    const std::string path = filePath();
    if (path.empty())
        return REGDB_E_WRITEREGDB;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!makeFolders(folder))
        return fail(REGDB_E_WRITEREGDB, "Could not create the folder of the component registry", folder,
                    errno);
    const std::string lockPath = path + ".lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return fail(REGDB_E_WRITEREGDB, "Could not lock the component registry", lockPath, errno);
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    Contents contents;
    HRESULT hr = readFile(path, contents);
    if (SUCCEEDED(hr)) {
        change(contents);
        hr = writeBesideAndRename(path, serialise(contents));
    } else {
        hr = REGDB_E_WRITEREGDB;
    }
    ::close(lock);
    return hr;
}

} // namespace com::registry
