// GUIDs: the well-known interface identifiers, comparison, and the braced text form.

#include "platform/com/class_factory.h"
#include "platform/com/collection.h"
#include "platform/com/control_site.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"
#include "platform/core/hex.h"

#include <cstring>

namespace {

// Builds identifiers that differ only in their first field: 0x00020400 becomes
// {00020400-0000-0000-C000-000000000046}.
constexpr GUID standardIid(uint32_t data1) {
    return GUID{data1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
}

// Reads the braced form from any code-unit type; positions of the four dashes are fixed.
template <class Char> HRESULT parseGuid(const Char* text, GUID* guid) {
    if (!text || !guid)
        return E_POINTER;
    *guid = GUID_NULL;
    uint8_t bytes[16];
    size_t byte = 0;
    size_t i = 0;
    // Characters are examined strictly from left to right and the first mismatch returns, so a
    // text that is too short is not read past its NUL.
    if (text[i++] != '{')
        return CO_E_CLASSSTRING;
    // Positions 1 to 36 hold 32 digits and 4 dashes. Each round takes one dash or one pair of
    // digits, and the groups have even lengths, so a pair never spans a dash.
    for (; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-')
                return CO_E_CLASSSTRING;
            continue;
        }
        const int high = platform::hexDigitValue(char32_t(text[i]));
        // The second character is read only if the first was a digit; the first might be the
        // terminator.
        const int low = high < 0 ? -1 : platform::hexDigitValue(char32_t(text[i + 1]));
        if (low < 0)
            return CO_E_CLASSSTRING;
        bytes[byte++] = uint8_t(high << 4 | low);
        ++i;
    }
    if (text[37] != '}' || text[38] != 0)
        return CO_E_CLASSSTRING;
    GUID result;
    // The text shows the most significant byte first, so the fields are assembled by shifts,
    // whatever the machine's byte order: 00 02 04 00 gives 0x00020400.
    result.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    result.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    result.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(result.Data4, bytes + 8, 8);
    *guid = result;
    return S_OK;
}

// A null guid is written as GUID_NULL. The buffer receives 39 characters: two braces, 32 digits,
// four dashes and the NUL.
template <class Char> void formatGuid(REFGUID guid, Char* text) {
    static const char digits[] = "0123456789ABCDEF";
    uint8_t bytes[16];
    const GUID& g = guid ? *guid : GUID_NULL;
    for (int k = 0; k < 4; ++k)
        bytes[k] = uint8_t(g.Data1 >> (24 - 8 * k));
    bytes[4] = uint8_t(g.Data2 >> 8);
    bytes[5] = uint8_t(g.Data2);
    bytes[6] = uint8_t(g.Data3 >> 8);
    bytes[7] = uint8_t(g.Data3);
    std::memcpy(bytes + 8, g.Data4, 8);
    size_t out = 0;
    text[out++] = '{';
    for (int k = 0; k < 16; ++k) {
        // Dashes go before bytes 4, 6, 8 and 10, which puts them at text positions 9, 14, 19 and
        // 24, where parseGuid expects them.
        if (k == 4 || k == 6 || k == 8 || k == 10)
            text[out++] = '-';
        text[out++] = Char(digits[bytes[k] >> 4]);
        text[out++] = Char(digits[bytes[k] & 0xF]);
    }
    text[out++] = '}';
    text[out] = 0;
}

} // namespace

extern "C" {

// A const object at namespace scope is private to its source file unless already declared extern,
// so the headers declaring these identifiers must stay included.
const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_NULL = GUID_NULL;
const IID IID_IUnknown = standardIid(0x00000000);
const IID IID_IClassFactory = standardIid(0x00000001);
const IID IID_IDispatch = standardIid(0x00020400);
const IID IID_IEnumVARIANT = standardIid(0x00020404);
const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
const IID IID_ICollection = {0xAF4B6148, 0xCDCB, 0x4388, {0x9E, 0x19, 0x6D, 0xA3, 0xF7, 0xF8, 0x21, 0x13}};
const IID IID_IPropertyBag = {0x14628BA4, 0x34D3, 0x43FE, {0xBA, 0x60, 0xD7, 0x9A, 0xA3, 0x39, 0x43, 0x80}};
const IID IID_IControlSite = {0x73B396DF, 0x9867, 0x4B14, {0x88, 0x1B, 0xA9, 0x75, 0xD0, 0x9F, 0xAB, 0x8B}};
const IID IID_IControl = {0x8CEDEA97, 0xB64E, 0x4D08, {0x83, 0x12, 0xEE, 0x4E, 0x5F, 0x60, 0x2D, 0xBF}};

// Null equals nothing, not even another null. Comparing raw memory works because the fields fill
// all 16 bytes without padding.
int IsEqualGUID(REFGUID a, REFGUID b) {
    return a && b && std::memcmp(a, b, sizeof(GUID)) == 0;
}

HRESULT ComGuidFromString(const char* text, GUID* guid) {
    return parseGuid(text, guid);
}
HRESULT ComGuidFromOleString(const OLECHAR* text, GUID* guid) {
    return parseGuid(text, guid);
}

void ComGuidToString(REFGUID guid, char text[COM_GUID_STRING_LENGTH + 1]) {
    formatGuid(guid, text);
}
void ComGuidToOleString(REFGUID guid, OLECHAR text[COM_GUID_STRING_LENGTH + 1]) {
    formatGuid(guid, text);
}

} // extern "C"
