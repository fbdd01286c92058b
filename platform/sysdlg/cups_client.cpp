/*
 * Opens the print service's client library at run time and looks its calls up by name into one
 * table shared by the process. The table is handed out only when each lookup succeeded, so a
 * caller tests the one returned pointer and then uses the members unchecked.
 */
#include "platform/sysdlg/cups_client.h"

#include <dlfcn.h>

namespace platform::sysdlg {

namespace {

template <class F> bool bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

const CupsClient* cupsClient() {
    // The initialiser runs once, so a failed load is remembered too and not tried again.
    static const CupsClient* client = []() -> const CupsClient* {
        // Kept for the process, as the toolkit's print support keeps it.
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static CupsClient bound{};
        if (bind(library, "cupsGetNamedDest", bound.getNamedDest) && bind(library, "cupsGetDests", bound.getDests) &&
            bind(library, "cupsGetOption", bound.getOption) &&
            bind(library, "cupsFreeDests", bound.freeDests) && bind(library, "cupsGetPPD", bound.getPPD) &&
            bind(library, "ppdOpenFile", bound.openPPD) && bind(library, "ppdClose", bound.closePPD))
            return &bound;
        return nullptr;
    }();
    return client;
}

} // namespace platform::sysdlg
