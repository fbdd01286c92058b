// Saved data that must come back exactly, and failed writes that must say why.

#include "platform/com/cpp/ptr.h"
#include "platform/com/cpp/values.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using com::Variant;

// The length is used, not the terminator, so a NUL that slipped into the text would be seen by the
// test and not cut it off.
std::string savedText(IPropertyBag* bag) {
    char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(ComSavePropertyBag(bag, &text, &length), S_OK);
    std::string result(text ? text : "", length);
    CoTaskMemFree(text);
    return result;
}

// The substitute matches no expected value, so a result of the wrong type fails the comparison and
// shows why.
std::u16string textOf(const Variant& value) {
    return value.type() == VT_BSTR ? std::u16string(value.get().bstrVal, SysStringLen(value.get().bstrVal))
                                   : u"<not a text>";
}

// Tells a missing error object apart from one with a poor text; ComDescribeError alone would hide
// this behind the general text of E_FAIL.
std::string errorDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK)
        return "<no error object>";
    SetErrorInfo(0, info); // taking it cleared it; the description below takes it again
    // SetErrorInfo holds a reference of its own, so the one received from GetErrorInfo is given
    // back here.
    info->lpVtbl->Release(info);
    char* text = ComDescribeError(E_FAIL);
    std::string result = text ? text : "";
    CoTaskMemFree(text);
    return result;
}

} // namespace

TEST(PropertyBagText, EveryUtf16TextComesBackExactly) {
    struct Row {
        const char* what;
        std::u16string name;
        std::u16string value;
    };
    const Row rows[] = {
        {"NUL inside", u"Title", std::u16string(u"before\0after\0", 13)},
        {"lone high surrogate", u"Filter", u"a\xD800z"},
        {"lone low surrogate at the end", u"InitialDir", u"dir\xDC80"},
        {"pair in the wrong order", u"DialogTitle", u"\xDC00\xD800"},
        {"high surrogate at the very end", u"DefaultFilename", u"x\xDBFF"},
        {"text that looks like an escape", u"Path", u"C:\\u0041\\0\\n"},
        {"a whole pair", u"Emoji", u"\xD83D\xDCC1 folder"},
        {"lone surrogates in the name", u"N\xD800me\xDFFF", u"value"},
        {"escape-like name", u"back\\slash", u"v"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        com::Ptr<IPropertyBag> bag;
        ASSERT_EQ(ComCreatePropertyBag(bag.put()), S_OK);
        ASSERT_EQ(
            bag->lpVtbl->Write(bag.get(), row.name.c_str(), &Variant::fromString(row.value).get(), nullptr),
            S_OK);
        const std::string text = savedText(bag.get());
        // Callers may treat the text as a C string, so a NUL in a value has to be written as an
        // escape.
        EXPECT_EQ(text.find('\0'), std::string::npos) << "the saved data is one C string";

        com::Ptr<IPropertyBag> loaded;
        ASSERT_EQ(ComLoadPropertyBag(text.data(), text.size(), loaded.put()), S_OK) << text;
        Variant value;
        // The name is looked up in its original form, so escapes in names must be undone on
        // loading just as in values.
        ASSERT_EQ(loaded->lpVtbl->Read(loaded.get(), row.name.c_str(), nullptr, value.put()), S_OK);
        EXPECT_EQ(textOf(value), row.value);
        // The second save shows that the text has one form only: loading and saving again changes
        // nothing.
        EXPECT_EQ(savedText(loaded.get()), text);
    }
}

TEST(PropertyBagText, ANameGivenAgainKeepsItsPlaceAndTakesTheLaterValue) {
    // A is given twice, with B between. The later value 3 replaces 1 in the first position, so no
    // second line for A appears after B.
    const std::string text = "A=i2:1\nB=str:b\nA=i2:3\n";
    com::Ptr<IPropertyBag> bag;
    ASSERT_EQ(ComLoadPropertyBag(text.data(), text.size(), bag.put()), S_OK);
    EXPECT_EQ(savedText(bag.get()), "A=i2:3\nB=str:b\n");
}

TEST(PropertyBagText, MalformedEscapesAreRefusedWithTheLine) {
    // In turn: too few hexadecimal digits, digits that are not hexadecimal, a backslash with
    // nothing after it, and an unknown escape in a name, where the value itself is fine.
    const char* const rows[] = {"A=str:\\u12\n", "A=str:\\uZZZZ\n", "A=str:ends in \\\n", "A\\q=i2:1\n"};
    for (const char* row : rows) {
        com::Ptr<IPropertyBag> bag;
        EXPECT_EQ(ComLoadPropertyBag(row, std::strlen(row), bag.put()), E_INVALIDARG) << row;
        EXPECT_NE(errorDescription().find("Line 1"), std::string::npos) << row;
    }
}

TEST(PropertyBagText, AFailedWriteLeavesAnErrorObjectThatSaysWhy) {
    // Only the type and the pointer that belongs to it are set; the bag has to refuse the value
    // without following the null pointer.
    VARIANT nullByRef;
    nullByRef.vt = VT_BYREF | VT_I4;
    nullByRef.plVal = nullptr;
    VARIANT unknownType;
    unknownType.vt = 0x0777;
    unknownType.lVal = 0;
    VARIANT object;
    object.vt = VT_UNKNOWN;
    object.punkVal = nullptr;
    struct Row {
        const char* what;
        const VARIANT* value;
        const char* reason;
    };
    const Row rows[] = {
        {"null by-reference pointer", &nullByRef, "by reference through a null pointer"},
        {"unknown type", &unknownType, "its type 0x0777 is not a type of value"},
        {"object", &object, "only numbers, Booleans and texts can"},
    };
    com::Ptr<IPropertyBag> bag;
    ASSERT_EQ(ComCreatePropertyBag(bag.put()), S_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears what the row before left, so an old message cannot stand in for one that this
        // write failed to set.
        SetErrorInfo(0, nullptr);
        // The rows do not share one error code, so only failure as such is checked here; the
        // reason is checked through the text.
        EXPECT_TRUE(FAILED(bag->lpVtbl->Write(bag.get(), u"Picture", row.value, nullptr)));
        const std::string message = errorDescription();
        EXPECT_NE(message.find("\"Picture\" cannot be saved"), std::string::npos) << message;
        EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    }
    // After three failed writes to the same name the bag is still empty.
    EXPECT_EQ(savedText(bag.get()), "");
}
