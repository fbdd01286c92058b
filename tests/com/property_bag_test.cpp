/*
 * Checks the property bag from both sides: values written through IPropertyBag and saved as text,
 * and text loaded and read back as values. The saved form has one line for each property,
 * "Name=type:value", in the order of first writing. A value equal to the default passed with it is
 * left out, so a reader has to pass that default again. Refused input must leave the bag without
 * the value and an error text that gives the reason.
 */
#include "platform/com/cpp/ptr.h"
#include "platform/com/cpp/values.h"
#include "platform/com/error_info.h"
#include "platform/com/property_bag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using com::Variant;

// A failure here only marks the test as failed; the bag returned would then be empty.
com::Ptr<IPropertyBag> newBag() {
    com::Ptr<IPropertyBag> bag;
    EXPECT_EQ(ComCreatePropertyBag(bag.put()), S_OK);
    return bag;
}

// The text belongs to the caller and is freed with CoTaskMemFree. It is copied by its length, with
// "" standing in should the pointer be null.
std::string saved(const com::Ptr<IPropertyBag>& bag) {
    char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(ComSavePropertyBag(bag.get(), &text, &length), S_OK);
    std::string result(text ? text : "", length);
    CoTaskMemFree(text);
    return result;
}

// Writes a value with the default it is compared to; equal ones are not to appear in the saved
// text.
void write(const com::Ptr<IPropertyBag>& bag, const char16_t* name, const Variant& value,
           const Variant& fallback) {
    EXPECT_EQ(bag->lpVtbl->Write(bag.get(), name, &value.get(), &fallback.get()), S_OK);
}

// E_FAIL is only the code to fall back on: the text comes from the error object that the failed
// call left behind.
std::string lastError() {
    char* text = ComDescribeError(E_FAIL);
    std::string result = text;
    CoTaskMemFree(text);
    return result;
}

} // namespace

TEST(PropertyBag, LeavesOutValuesEqualToTheirDefaults) {
    auto bag = newBag();
    // The seven persisted properties of a control left at its defaults: False against an Integer 0.
    write(bag, u"CancelError", Variant::fromBool(false), Variant::fromI2(0));
    write(bag, u"DefaultFilename", Variant::fromString(u""), Variant::fromString(u""));
    write(bag, u"DialogTitle", Variant::fromString(u""), Variant::fromString(u""));
    write(bag, u"InitialDir", Variant::fromString(u""), Variant::fromString(u""));
    write(bag, u"Filter", Variant::fromString(u""), Variant::fromString(u""));
    // An equal value is left out even if it is not zero or empty: 1 is the default of this
    // property.
    write(bag, u"FilterIndex", Variant::fromI2(1), Variant::fromI2(1));
    write(bag, u"MultiSelect", Variant::fromBool(false), Variant::fromI2(0));
    // False is left out against an Integer 0 although the types differ, so it is the values that
    // are compared.
    EXPECT_EQ(saved(bag), "");

    write(bag, u"CancelError", Variant::fromBool(true), Variant::fromI2(0));
    write(bag, u"Filter", Variant::fromString(u"Text|*.txt"), Variant::fromString(u""));
    write(bag, u"FilterIndex", Variant::fromI2(-5), Variant::fromI2(1));
    // A Boolean keeps its own type in the text, even though its default was an Integer.
    EXPECT_EQ(saved(bag), "CancelError=bool:True\nFilter=str:Text|*.txt\nFilterIndex=i2:-5\n");

    // Back at its default, a value leaves the saved data again; the others keep their order.
    write(bag, u"Filter", Variant::fromString(u""), Variant::fromString(u""));
    EXPECT_EQ(saved(bag), "CancelError=bool:True\nFilterIndex=i2:-5\n");
}

TEST(PropertyBag, SavedDataRoundTripsTypesAndTexts) {
    auto bag = newBag();
    // Holds what could break a line-based format: a newline, a tab, backslashes and a '=', along
    // with characters of two and four bytes in UTF-8.
    const std::u16string awkward = u"line one\nline\ttwo \\ C:\\dir ünï 📁=";
    // Without a default there is nothing to equal, so the value is saved whatever it is; the False
    // written below stays in the data too.
    EXPECT_EQ(bag->lpVtbl->Write(bag.get(), u"Text", &Variant::fromString(awkward).get(), nullptr), S_OK);
    EXPECT_EQ(bag->lpVtbl->Write(bag.get(), u"Long", &Variant::fromI4(-70000).get(), nullptr), S_OK);
    EXPECT_EQ(bag->lpVtbl->Write(bag.get(), u"Flag", &Variant::fromBool(false).get(), nullptr), S_OK);
    const std::string text = saved(bag);

    com::Ptr<IPropertyBag> loaded;
    ASSERT_EQ(ComLoadPropertyBag(text.data(), text.size(), loaded.put()), S_OK);
    // Saving what was loaded must give the same bytes, so repeated loading and saving never alters
    // a file.
    EXPECT_EQ(saved(loaded), text);
    Variant value;
    ASSERT_EQ(loaded->lpVtbl->Read(loaded.get(), u"Text", nullptr, value.put()), S_OK);
    ASSERT_EQ(value.type(), VT_BSTR);
    // A BSTR carries its length, and that length is used here instead of looking for a terminator.
    EXPECT_EQ(std::u16string(value.get().bstrVal, SysStringLen(value.get().bstrVal)), awkward);
    ASSERT_EQ(loaded->lpVtbl->Read(loaded.get(), u"Long", nullptr, value.put()), S_OK);
    EXPECT_EQ(value.type(), VT_I4);
    EXPECT_EQ(value.get().lVal, -70000);
    ASSERT_EQ(loaded->lpVtbl->Read(loaded.get(), u"Flag", nullptr, value.put()), S_OK);
    EXPECT_EQ(value.type(), VT_BOOL);
    EXPECT_EQ(value.get().boolVal, VARIANT_FALSE);

    // An absent key reads as the default passed; names are exact.
    ASSERT_EQ(loaded->lpVtbl->Read(loaded.get(), u"flag", &Variant::fromI2(1).get(), value.put()), S_OK);
    // "flag" is not "Flag", so the Integer 1 passed as the default comes back, not the stored
    // False.
    EXPECT_EQ(value.type(), VT_I2);
    EXPECT_EQ(value.get().iVal, 1);
}

TEST(PropertyBag, AValueThatDoesNotConvertIsTheReadersToReport) {
    const std::string text = "FilterIndex=str:abc\n";
    com::Ptr<IPropertyBag> bag;
    ASSERT_EQ(ComLoadPropertyBag(text.data(), text.size(), bag.put()), S_OK);
    Variant value, number;
    // The bag returns the stored text as it is and does not put the default in its place. Only the
    // conversion to an Integer fails, and the reader sees that failure.
    ASSERT_EQ(bag->lpVtbl->Read(bag.get(), u"FilterIndex", &Variant::fromI2(1).get(), value.put()), S_OK);
    EXPECT_EQ(VariantChangeType(number.put(), &value.get(), 0, VT_I2), DISP_E_TYPEMISMATCH);
}

TEST(PropertyBag, RefusesMalformedDataAndUnsavableValues) {
    struct Row {
        const char* text;
        const char* reason;
    };
    // One malformed line for each rule of the format. The first row has a good line before the bad
    // one, which shows that lines are counted from 1 and that one bad line refuses the whole text.
    const Row rows[] = {
        {"Good=i2:1\nno equals sign\n", "Line 2"},
        {"A=i2:70000\n", "not a 16-bit whole number"},
        {"A=bool:yes\n", "neither True nor False"},
        {"A=str:bad \\q escape\n", "unknown escape"},
        {"A=float:1.5\n", "type is unknown"},
        {"A=1\n", "has no type"},
        {"=i2:1\n", "name is empty"},
    };
    for (const Row& row : rows) {
        com::Ptr<IPropertyBag> bag;
        EXPECT_EQ(ComLoadPropertyBag(row.text, std::strlen(row.text), bag.put()), E_INVALIDARG) << row.text;
        // A refused text gives no bag at all, not one with the lines before the error.
        EXPECT_FALSE(bag);
        EXPECT_NE(lastError().find(row.reason), std::string::npos) << row.text;
    }

    auto bag = newBag();
    VARIANT object;
    object.vt = VT_UNKNOWN;
    object.punkVal = nullptr;
    EXPECT_EQ(bag->lpVtbl->Write(bag.get(), u"Picture", &object, nullptr), E_INVALIDARG);
    EXPECT_NE(lastError().find("\"Picture\" cannot be saved"), std::string::npos);
    // The first '=' ends the name, so "A=B=i2:1" would be read back as a property A.
    EXPECT_EQ(bag->lpVtbl->Write(bag.get(), u"A=B", &Variant::fromI2(1).get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(saved(bag), "");
}

// A value that cannot be read is refused with the reason that holds for it, not another's.
TEST(PropertyBag, AnUnreadableValueIsRefusedWithItsOwnReason) {
    // The reference bit says that the value lies behind the pointer, and here there is none to
    // follow.
    VARIANT byReference;
    byReference.vt = VT_BYREF | VT_I4;
    byReference.plVal = nullptr;
    VARIANT innerReference;
    LONG number = 5;
    innerReference.vt = VT_BYREF | VT_I4;
    innerReference.plVal = &number;
    // One step of reference is followed; what lies behind it is again a reference, although that
    // one leads to a real number.
    VARIANT referenceToReference;
    referenceToReference.vt = VT_BYREF | VT_VARIANT;
    referenceToReference.pvarVal = &innerReference;
    VARIANT badType; // a type with the reference bit among others, and nothing behind it
    // The reference bit 0x4000 is among the bits of 0x7FFF, so a check for null references made
    // before the check of the type would give the wrong reason.
    badType.vt = 0x7FFF;
    badType.byref = nullptr;
    const struct {
        const char* what;
        VARIANT value;
        HRESULT expected;
        const char* reason;
    } rows[] = {
        {"an unknown type", badType, DISP_E_BADVARTYPE, "its type 0x7FFF is not a type of value."},
        {"a reference through a null pointer", byReference, E_INVALIDARG,
         "it is passed by reference through a null pointer."},
        {"a reference to a reference", referenceToReference, DISP_E_BADVARTYPE,
         "it is a reference to another reference, which is no value."},
    };
    auto bag = newBag();
    for (const auto& row : rows) {
        EXPECT_EQ(bag->lpVtbl->Write(bag.get(), u"Value", &row.value, nullptr), row.expected) << row.what;
        // The message has to hold the property's name and the row's own reason together.
        EXPECT_NE(lastError().find(std::string("\"Value\" cannot be saved: ") + row.reason), std::string::npos)
            << row.what << ": " << lastError();
    }
    // None of the refused writes left an entry behind.
    EXPECT_EQ(saved(bag), "");
}
