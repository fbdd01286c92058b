/*
 * Keeps the registration data of the one control class and its type library in constants with
 * static storage, and builds on request a descriptor that points at them.
 */
#include "dialogctl/identity.h"

#include "dialogctl/pendlow.h"

namespace pendlow::identity {

namespace {

const ComClassRegistration userControl1Class = {
    .clsid = CLSID_UserControl1,
    .progId = "Pendlow.UserControl1",
    .flags = COM_CLASS_CONTROL, // a control, not creatable with New
    .miscStatus = miscStatus,
    .toolboxBitmap = toolboxBitmapResource,
    .threading = ComThreadingApartment,
};

const ComTypeLibRegistration typeLibrary = {
    .libid = LIBID_Pendlow,
    .majorVersion = 4,
    .minorVersion = 0,
    .lcid = 0,
    .name = "Pendlow",
    .helpString = "Pendlow",
};

} // namespace

ComRegistrationDescriptor registrationDescriptor(const void* moduleAddress) {
    // Only the addresses of the two constants are stored, so the returned copy stays usable after
    // the call, as long as the library is loaded.
    return ComRegistrationDescriptor{
        .size = sizeof(ComRegistrationDescriptor),
        .classCount = 1,
        .classes = &userControl1Class,
        .typeLib = &typeLibrary,
        .moduleAddress = moduleAddress,
    };
}

} // namespace pendlow::identity
