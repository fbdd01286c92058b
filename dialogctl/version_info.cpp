// The library's version record, readable from the file without loading it:
//     readelf -p .pendlow.version Pendlow.so
// Each entry is "Name=Value", NUL-terminated. The empty OLESelfRegister entry marks a library that
// registers itself through DllRegisterServer.

namespace {

__attribute__((section(".pendlow.version"), used)) const char versionRecord[] =
    "FileVersion=1.00\0"
    "ProductVersion=1.00\0"
    "ProductName=Pendlow\0"
    "InternalName=Pendlow\0"
    "OriginalFilename=Pendlow.so\0"
    "OLESelfRegister=\0";

} // namespace
