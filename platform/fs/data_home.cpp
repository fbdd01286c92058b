/*
 * Takes the first source that holds an absolute path; a relative or empty value counts as unset,
 * and the folder is neither created nor checked for existence.
 */
#include "platform/fs/data_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::fs {

std::string dataHome() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    return home && home[0] == '/' ? std::string(home) + "/.local/share" : std::string();
}

} // namespace platform::fs
