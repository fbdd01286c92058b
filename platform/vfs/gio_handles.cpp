/*
 * Turns strings GLib allocated into QStrings and frees them; a null pointer gives an empty QString
 * in both functions.
 */
#include "platform/vfs/gio_handles.h"

#include "platform/bridge/path_text.h"

namespace platform {

QString takeGString(char* text) {
    const QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

QString takeGPath(char* path) {
    const QString out = path ? pathFromBytes(std::string_view(path)) : QString();
    g_free(path);
    return out;
}

} // namespace platform
