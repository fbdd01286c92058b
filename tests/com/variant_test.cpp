/*
 * Checks how variants convert, copy and clear, on com::Variant wrappers and on raw VARIANTs. The
 * conversion table flattens results to text through describe, so one comparison covers both type
 * and value. ValueObject supplies the object cases: its default property feeds a conversion, and
 * its destruction count shows when the last reference goes.
 */
#include "value_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using com::Variant;

// The type goes into the text with the value, so 5 reads "I2 5" or "I4 5" and a right number under
// a wrong type still fails.
std::u16string describe(const VARIANT& v) {
    auto number = [](long n) {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    };
    switch (v.vt) {
    case VT_EMPTY:
        return u"Empty";
    case VT_NULL:
        return u"Null";
    case VT_I2:
        return u"I2 " + number(v.iVal);
    case VT_I4:
        return u"I4 " + number(v.lVal);
    case VT_BOOL:
        // VARIANT_TRUE is -1, so a boolean stored as 1 reads "Bool bad" instead of passing for
        // true.
        return v.boolVal == VARIANT_TRUE ? u"Bool True" : v.boolVal == 0 ? u"Bool False" : u"Bool bad";
    case VT_ERROR:
        return u"Error " + number(v.scode);
    case VT_BSTR:
        // A null BSTR is a valid empty string: SysStringLen gives 0 for it, and the literal keeps
        // the null pointer out of the constructor.
        return u"Str '" + std::u16string(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal)) + u"'";
    default:
        return u"other";
    }
}

// Cuts each UTF-16 unit down to a char, which loses nothing only while the text is ASCII.
std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

Variant nullValue() {
    Variant v;
    v.put()->vt = VT_NULL;
    return v;
}

} // namespace

TEST(Variant, ChangeTypeConvertsTheControlsTypes) {
    struct Row {
        Variant from;
        VARTYPE to;
        USHORT flags;
        HRESULT hr;
        std::u16string expected;
    };
    // Halves go to the even neighbour: "3.5" gives 4 and "2.5" gives 2, while "-2.51" is past the
    // half and gives -3. True is -1 as a number, hence "-1" unless VARIANT_ALPHABOOL asks for the
    // word. 40000 is over the VT_I2 maximum of 32767 but fits VT_I4.
    const Row rows[] = {
        {Variant::fromI2(5), VT_BSTR, 0, S_OK, u"Str '5'"},
        {Variant::fromI4(-70000), VT_BSTR, 0, S_OK, u"Str '-70000'"},
        {Variant::fromBool(true), VT_BSTR, 0, S_OK, u"Str '-1'"},
        {Variant::fromBool(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, u"Str 'True'"},
        {Variant(), VT_BSTR, 0, S_OK, u"Str ''"},
        {Variant::fromString(u" 42 "), VT_I2, 0, S_OK, u"I2 42"},
        {Variant::fromString(u"3.5"), VT_I2, 0, S_OK, u"I2 4"},
        {Variant::fromString(u"2.5"), VT_I2, 0, S_OK, u"I2 2"},
        {Variant::fromString(u"-2.51"), VT_I4, 0, S_OK, u"I4 -3"},
        {Variant::fromString(u"abc"), VT_I2, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {Variant::fromString(u""), VT_I2, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {Variant::fromString(u"40000"), VT_I2, 0, DISP_E_OVERFLOW, u"Empty"},
        {Variant::fromString(u"40000"), VT_I4, 0, S_OK, u"I4 40000"},
        {Variant::fromString(u"99999999999999999999"), VT_I4, 0, DISP_E_OVERFLOW, u"Empty"},
        {Variant::fromI4(70000), VT_I2, 0, DISP_E_OVERFLOW, u"Empty"},
        {Variant::fromI4(-5), VT_I2, 0, S_OK, u"I2 -5"},
        {Variant::fromBool(true), VT_I2, 0, S_OK, u"I2 -1"},
        {Variant(), VT_I4, 0, S_OK, u"I4 0"},
        {Variant::fromString(u"true"), VT_BOOL, 0, S_OK, u"Bool True"},
        {Variant::fromString(u" False"), VT_BOOL, 0, S_OK, u"Bool False"},
        {Variant::fromString(u"0"), VT_BOOL, 0, S_OK, u"Bool False"},
        {Variant::fromString(u"7"), VT_BOOL, 0, S_OK, u"Bool True"},
        {Variant::fromString(u"yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {Variant::fromI2(0), VT_BOOL, 0, S_OK, u"Bool False"},
        {Variant::fromI4(3), VT_BOOL, 0, S_OK, u"Bool True"},
        {Variant(), VT_BOOL, 0, S_OK, u"Bool False"},
        {nullValue(), VT_I2, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {nullValue(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {nullValue(), VT_NULL, 0, S_OK, u"Null"},
        {Variant::fromError(DISP_E_PARAMNOTFOUND), VT_I4, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {Variant::fromI4(-2147352572), VT_ERROR, 0, S_OK, u"Error -2147352572"},
        {Variant::fromString(u"x"), VT_ERROR, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {Variant::fromI2(1), VT_EMPTY, 0, DISP_E_TYPEMISMATCH, u"Empty"},
        {Variant::fromI2(1), VT_VARIANT, 0, DISP_E_BADVARTYPE, u"Empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(narrow(describe(row.from.get())) + " to type " + std::to_string(row.to));
        // Each row gets a new target that starts as VT_EMPTY; the failing rows expect to find it
        // still so.
        Variant out;
        EXPECT_EQ(VariantChangeType(out.put(), &row.from.get(), row.flags, row.to), row.hr);
        EXPECT_EQ(narrow(describe(out.get())), narrow(row.expected));
    }
}

TEST(Variant, ChangeTypeInPlaceThroughReferencesAndObjects) {
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"12");
    // Source and target are the same variant, so the string has to be read before the number
    // overwrites it.
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 12);

    SHORT stored = 7;
    VARIANT reference;
    // VT_BYREF makes the variant point at stored instead of holding a value, so the conversion
    // must follow piVal to reach 7.
    reference.vt = VT_BYREF | VT_I2;
    reference.piVal = &stored;
    Variant text;
    ASSERT_EQ(VariantChangeType(text.put(), &reference, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(text.get().bstrVal), u"7");

    // An object converts through its default property, unless told not to.
    auto object = com::make<ValueObject>(Variant::fromString(u"-3"));
    VARIANT dispatch;
    dispatch.vt = VT_DISPATCH;
    dispatch.pdispVal = object->as<IDispatch>();
    Variant number;
    ASSERT_EQ(VariantChangeType(number.put(), &dispatch, 0, VT_I2), S_OK);
    EXPECT_EQ(number.get().iVal, -3);
    EXPECT_EQ(VariantChangeType(number.put(), &dispatch, VARIANT_NOVALUEPROP, VT_I2), DISP_E_TYPEMISMATCH);
    Variant unknown;
    ASSERT_EQ(VariantChangeType(unknown.put(), &dispatch, 0, VT_UNKNOWN), S_OK);
    // VT_UNKNOWN asks for the object itself, so its default property is not read and the identity
    // pointer comes back.
    EXPECT_EQ(unknown.get().punkVal, object->asUnknown());
}

TEST(Variant, CopyAndClearOwnWhatTheyHold) {
    ValueObject::destroyed = 0;
    {
        Variant original;
        VARIANT* raw = original.put();
        raw->vt = VT_DISPATCH;
        // detach() gives up the smart pointer's reference without releasing it, so original
        // becomes its owner.
        raw->pdispVal = com::make<ValueObject>(Variant()).detach()->as<IDispatch>();
        Variant copy = original;
        EXPECT_EQ(copy.get().pdispVal, original.get().pdispVal);
        // Asking for the storage again releases what original held. The copy keeps the object
        // alive until the block ends, and only then does the count reach 1.
        original.put();
        EXPECT_EQ(ValueObject::destroyed, 0) << "the copy holds a reference of its own";
    }
    EXPECT_EQ(ValueObject::destroyed, 1);

    Variant text = Variant::fromString(u"path");
    Variant textCopy = text;
    // A copied string gets a buffer of its own, where a copied object shares the pointer.
    EXPECT_NE(textCopy.get().bstrVal, text.get().bstrVal);
    EXPECT_EQ(std::u16string(textCopy.get().bstrVal), u"path");

    VARIANT unknownType;
    VariantInit(&unknownType);
    // With an unknown type there is no telling how to free or copy the payload, so both calls must
    // refuse it.
    unknownType.vt = 77;
    EXPECT_EQ(VariantClear(&unknownType), DISP_E_BADVARTYPE);
    Variant target;
    EXPECT_EQ(VariantCopy(target.put(), &unknownType), DISP_E_BADVARTYPE);
}
