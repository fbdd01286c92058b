/*
 * Tests the two basic data types of the COM layer: GUIDs in their braced text form, and BSTRs with
 * their length prefix and their conversion to and from UTF-8. Malformed input is covered too: a
 * bad GUID yields an error and a null GUID, while bad text is converted with replacement
 * characters.
 */
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Guid, RoundTripsThroughItsTextForm) {
    GUID guid;
    // Hex digits are read in either case but written in upper case, so the text that comes back
    // differs from this one.
    ASSERT_EQ(ComGuidFromString("{2389e8bd-370D-4b98-948d-1cf179918fa7}", &guid), S_OK);
    EXPECT_EQ(guid.Data1, 0x2389E8BDu);
    EXPECT_EQ(guid.Data2, 0x370D);
    EXPECT_EQ(guid.Data3, 0x4B98);
    EXPECT_EQ(guid.Data4[0], 0x94);
    EXPECT_EQ(guid.Data4[7], 0xA7);
    char text[COM_GUID_STRING_LENGTH + 1];
    ComGuidToString(&guid, text);
    EXPECT_STREQ(text, "{2389E8BD-370D-4B98-948D-1CF179918FA7}");

    OLECHAR wide[COM_GUID_STRING_LENGTH + 1];
    ComGuidToOleString(&guid, wide);
    GUID again;
    ASSERT_EQ(ComGuidFromOleString(wide, &again), S_OK);
    EXPECT_TRUE(IsEqualGUID(&guid, &again));
}

TEST(Guid, RejectsMalformedText) {
    // In order: empty, no braces, no closing brace, a trailing character, a digit that is not hex,
    // a wrong separator and a missing one.
    for (const char* text :
         {"", "2389E8BD-370D-4B98-948D-1CF179918FA7", "{2389E8BD-370D-4B98-948D-1CF179918FA7",
          "{2389E8BD-370D-4B98-948D-1CF179918FA7}x", "{2389E8BD-370D-4B98-948D-1CF179918FAG}",
          "{2389E8BD_370D-4B98-948D-1CF179918FA7}", "{2389E8BD-370D-4B98-948D1CF179918FA7}"}) {
        // Starts out non-zero, so the check below proves that a failed parse overwrites the
        // result.
        GUID guid{1, 2, 3, {4}};
        EXPECT_EQ(ComGuidFromString(text, &guid), CO_E_CLASSSTRING) << text;
        EXPECT_TRUE(IsEqualGUID(&guid, &GUID_NULL)) << text;
    }
}

TEST(Bstr, KeepsByteLengthBeforeAndNulAfterTheText) {
    const char16_t text[] = u"a\0b";
    BSTR value = SysAllocStringLen(text, 3);
    ASSERT_NE(value, nullptr);
    uint32_t prefix = 0;
    // The 32-bit prefix just before the text counts bytes without the terminator: 3 characters of
    // 2 bytes give 6, embedded NUL included.
    std::memcpy(&prefix, reinterpret_cast<char*>(value) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(SysStringLen(value), 3u);
    EXPECT_EQ(SysStringByteLen(value), 6u);
    EXPECT_EQ(value[1], 0);
    EXPECT_EQ(value[2], u'b');
    EXPECT_EQ(value[3], 0);
    SysFreeString(value);

    // With no source text the string is allocated at the given length and filled with zeros.
    BSTR zeroed = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(std::u16string(zeroed, 4), std::u16string(4, u'\0'));
    SysFreeString(zeroed);

    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    // An odd byte length rounds down: 3 bytes hold 1 whole character.
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    // 0x80000000 characters of 2 bytes need 2^32 bytes, one more than the prefix can hold.
    EXPECT_EQ(SysAllocStringLen(u"", 0x80000000u), nullptr) << "byte length beyond 32 bits";
}

TEST(Bstr, ConvertsFromAndToUtf8) {
    const std::string text = "Caf\xC3\xA9 \xF0\x9F\x93\x81 /tmp";
    BSTR wide = ComBstrFromUtf8(text.data(), text.size());
    EXPECT_EQ(std::u16string(wide, SysStringLen(wide)), u"Café 📁 /tmp");
    char* back = ComUtf8FromBstr(wide);
    EXPECT_EQ(std::string(back), text);
    CoTaskMemFree(back);
    SysFreeString(wide);

    const std::string broken = "a\xFF\xC3";
    BSTR replaced = ComBstrFromUtf8(broken.data(), broken.size());
    // 0xFF can never occur in UTF-8 and 0xC3 lacks its second byte, so each becomes one U+FFFD.
    EXPECT_EQ(std::u16string(replaced, SysStringLen(replaced)), u"a\uFFFD\uFFFD");
    SysFreeString(replaced);
    const char16_t lone[] = {u'x', 0xD800, 0};
    char* narrowed = ComUtf8FromOleString(lone, 2);
    // A surrogate without its partner has no UTF-8 form, so it becomes U+FFFD, which is EF BF BD.
    EXPECT_EQ(std::string(narrowed), "x\xEF\xBF\xBD");
    CoTaskMemFree(narrowed);
}
