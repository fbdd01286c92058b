// BSTR: one heap block holding the 32-bit byte length, the characters and a NUL character; the BSTR
// points just past the length.

#include "platform/com/bstr.h"
#include "platform/com/cpp/guarded.h"
#include "platform/com/unicode.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t prefixSize = sizeof(uint32_t);

// The length is 64 bits wide so that doubling a character count cannot wrap: 0x80000000 characters
// give 0x100000000 bytes, which is refused, not cut to 0. Without a source the text is
// zero-filled, ready for the caller to write into.
BSTR allocateBytes(const void* source, uint64_t byteLength) {
    if (byteLength > UINT32_MAX - prefixSize - sizeof(OLECHAR))
        return nullptr;
    // Round up so that the terminator is a whole, aligned character even for an odd byte length.
    const size_t total = prefixSize + size_t(byteLength) + sizeof(OLECHAR) + 1;
    auto* block = static_cast<char*>(std::malloc(total));
    if (!block)
        return nullptr;
    const uint32_t length = uint32_t(byteLength);
    std::memcpy(block, &length, prefixSize);
    char* text = block + prefixSize;
    if (source)
        std::memcpy(text, source, length);
    else
        std::memset(text, 0, length);
    // Always three bytes. For a length of 3 they are bytes 3 to 5, so the character at offset 4 is
    // a whole NUL.
    std::memset(text + length, 0, total - prefixSize - length);
    return reinterpret_cast<BSTR>(text);
}

} // namespace

extern "C" {

// Null stays null, while an empty text gets a real block of length 0. Copying stops at the first
// NUL; SysAllocStringLen keeps embedded ones.
BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, UINT(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return allocateBytes(text, uint64_t(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) {
    return allocateBytes(bytes, length);
}

// The heap block starts at the length prefix, so only the exact pointer an allocation returned may
// be passed, not one into the text.
void SysFreeString(BSTR text) {
    if (text)
        std::free(reinterpret_cast<char*>(text) - prefixSize);
}

UINT SysStringByteLen(BSTR text) {
    if (!text)
        return 0;
    uint32_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(text) - prefixSize, prefixSize);
    return length;
}

// An odd last byte is not counted: 5 bytes give 2 characters.
UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

BSTR ComBstrFromUtf8(const char* text, size_t length) {
    return com::guardedOr<BSTR>(nullptr, [&]() -> BSTR {
        if (!text)
            return nullptr;
        const std::u16string wide = com::utf16FromUtf8(std::string_view(text, length));
        // Keeps the narrowing to UINT exact; allocateBytes applies the tighter limit in bytes.
        if (wide.size() > UINT32_MAX / 2)
            return nullptr;
        return SysAllocStringLen(wide.data(), UINT(wide.size()));
    });
}

// Null text gives an allocated empty string, so a null result means failure. The caller frees the
// result with CoTaskMemFree.
char* ComUtf8FromOleString(const OLECHAR* text, size_t length) {
    return com::guardedOr<char*>(nullptr, [&]() -> char* {
        const std::string narrow =
            text ? com::utf8FromUtf16(std::u16string_view(text, length)) : std::string();
        auto* result = static_cast<char*>(CoTaskMemAlloc(narrow.size() + 1));
        if (result)
            std::memcpy(result, narrow.c_str(), narrow.size() + 1);
        return result;
    });
}

char* ComUtf8FromBstr(BSTR text) {
    return ComUtf8FromOleString(text, SysStringLen(text));
}

} // extern "C"
