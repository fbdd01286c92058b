#pragma once
// Owning handles for the GLib objects the GIO side holds, so that every early return releases them.

#include <QString>

// Qt's "signals" keyword is a macro that GIO's headers use as a field name.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace platform {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectHandle = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorHandle = std::unique_ptr<GError, GErrorFree>;

// A string GLib allocated, as text (paths keep their bytes through the path codec), freed.
QString takeGString(char* text);
QString takeGPath(char* path);

} // namespace platform
