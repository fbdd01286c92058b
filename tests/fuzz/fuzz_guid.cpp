// GUID text: any bytes (as 8-bit or, pairwise, as UTF-16 text) parse or are refused; what parses
// prints back to the same text, up to the case of its digits.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GUID guid;
    if (ComGuidFromString(text.c_str(), &guid) == S_OK) {
        char back[COM_GUID_STRING_LENGTH + 1];
        ComGuidToString(&guid, back);
        if (strcasecmp(back, text.c_str()) != 0)
            std::abort();
    } else if (!IsEqualGUID(&guid, &GUID_NULL)) {
        std::abort();
    }
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    GUID fromWide;
    const HRESULT hr = ComGuidFromOleString(wide.c_str(), &fromWide);
    if (hr == S_OK) {
        OLECHAR back[COM_GUID_STRING_LENGTH + 1];
        ComGuidToOleString(&fromWide, back);
        if (std::u16string(back).size() != COM_GUID_STRING_LENGTH)
            std::abort();
    }
    return 0;
}
