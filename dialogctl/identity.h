#pragma once
// The identity of the library and its one control class, as registered: the class (CLSID, ProgID, a
// control not creatable with New, its misc status, toolbox picture and threading) and the type library
// (GUID, version 4.0, locale 0, name and help string). These values are a published contract; the
// identifiers themselves are in pendlow.h.

#include "platform/com/registry.h"

#include <cstdint>

namespace pendlow::identity {

// SETCLIENTSITEFIRST | ACTIVATEWHENVISIBLE | INSIDEOUT | CANTLINKINSIDE | RECOMPOSEONRESIZE; without
// INVISIBLEATRUNTIME (0x400), so the control is visible at run time.
constexpr std::uint32_t miscSetClientSiteFirst = 0x20000;
constexpr std::uint32_t miscActivateWhenVisible = 0x100;
constexpr std::uint32_t miscInsideOut = 0x80;
constexpr std::uint32_t miscCantLinkInside = 0x10;
constexpr std::uint32_t miscRecomposeOnResize = 0x1;
constexpr std::uint32_t miscStatus = miscSetClientSiteFirst | miscActivateWhenVisible | miscInsideOut |
                                     miscCantLinkInside | miscRecomposeOnResize;
static_assert(miscStatus == 0x20191);

// The toolbox picture is the library's bitmap resource 30000 (see pictures.h).
constexpr std::uint32_t toolboxBitmapResource = 30000;

// What DllRegisterServer registers and DllUnregisterServer removes. `moduleAddress` is any address
// inside the library, from which the runtime finds its file.
ComRegistrationDescriptor registrationDescriptor(const void* moduleAddress);

} // namespace pendlow::identity
