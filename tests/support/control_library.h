#pragma once
// The control library built beside the tests: registering it in the test's sandboxed registry, and
// unregistering it again.

#include "platform/com/class_factory.h"

#include <QCoreApplication>
#include <QString>

#include <dlfcn.h>

namespace testing_support {

// Calls the library's DllRegisterServer or DllUnregisterServer; E_FAIL when it cannot be loaded.
inline HRESULT callControlLibraryEntry(const char* entry) {
    const QByteArray path =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/Pendlow.so")).toLocal8Bit();
    void* module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return E_FAIL;
    auto function = reinterpret_cast<ComDllRegisterServerFunction>(::dlsym(module, entry));
    const HRESULT hr = function ? function() : E_FAIL;
    ::dlclose(module);
    return hr;
}

} // namespace testing_support
