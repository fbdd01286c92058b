// The binary interface of the control in-process: the early-bound slots and Invoke reach the same
// fields, errors travel as error objects, and saved values are converted or refused by key.

#include "cancelling_dialogs.h"
#include "fake_printers.h"
#include "dialogctl/pendlow.h"
#include "dialogctl/system_dialogs.h"
#include "dialogctl/user_control_object.h"

#include "platform/com/com.h"
#include "platform/com/cpp/values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

using namespace pendlow;

namespace {

// Runs InitProperties, so each test starts from the defaults of a newly placed control,
// FilterIndex 1 among them. No site is set here, so these tests must not depend on an owner
// window.
com::Ptr<UserControlObject> newControl() {
    com::Ptr<UserControlObject> control = com::make<UserControlObject>();
    control->InitProperties();
    return control;
}

// The caller gets a bare pointer with no holder of its own, so the com::Ptr passed in has to stay
// alive for as long as the pointer is used.
_UserControl1* early(const com::Ptr<UserControlObject>& control) {
    return control->as<_UserControl1>();
}

// The cast relies on the control's own interface beginning with the IDispatch slots. The check is
// an EXPECT because an ASSERT cannot be used in a function that returns a value; after a failed
// read the caller gets whatever the variant holds.
com::Variant get(const com::Ptr<UserControlObject>& control, DISPID id) {
    com::Variant value;
    EXPECT_EQ(ComDispatchGet(reinterpret_cast<IDispatch*>(early(control)), id, value.put(), nullptr), S_OK);
    return value;
}

// Hands the code back unchecked, so that the caller decides whether a refusal is a failure.
HRESULT put(const com::Ptr<UserControlObject>& control, DISPID id, const com::Variant& value) {
    return ComDispatchPut(reinterpret_cast<IDispatch*>(early(control)), id, &value.get(), nullptr);
}

// The UTF-8 copy belongs to this function and is released with CoTaskMemFree once it is in the
// string. A null conversion becomes an empty string, since building a std::string from null is
// undefined.
std::string description(IErrorInfo* info) {
    com::Bstr text;
    info->lpVtbl->GetDescription(info, text.put());
    char* utf8 = ComUtf8FromBstr(text.get());
    std::string out = utf8 ? utf8 : "";
    CoTaskMemFree(utf8);
    return out;
}

} // namespace

TEST(ControlObject, EarlyBoundSlotsAndInvokeReachTheSameFields) {
    // Each slot pair is the member of its position: a put through the slot is read back by Invoke with
    // that member's identifier, and the other way round.
    auto control = newControl();
    _UserControl1* c = early(control);
    const _UserControl1Vtbl* v = c->lpVtbl;

    // Boolean and integer properties both travel as a SHORT through the slots, so the row also
    // names the variant type that Invoke must deliver.
    struct ShortSlot {
        HRESULT (*put)(_UserControl1*, SHORT);
        HRESULT (*get)(_UserControl1*, SHORT*);
        DISPID id;
        VARTYPE type;
    };
    const ShortSlot shorts[] = {
        {v->put_CancelError, v->get_CancelError, DISPID_UserControl1_CancelError, VT_BOOL},
        {v->put_MultiSelect, v->get_MultiSelect, DISPID_UserControl1_MultiSelect, VT_BOOL},
        {v->put_FilterIndex, v->get_FilterIndex, DISPID_UserControl1_FilterIndex, VT_I2},
        {v->put_FontSize, v->get_FontSize, DISPID_UserControl1_FontSize, VT_I2},
        {v->put_FontBold, v->get_FontBold, DISPID_UserControl1_FontBold, VT_BOOL},
        {v->put_FontItalic, v->get_FontItalic, DISPID_UserControl1_FontItalic, VT_BOOL},
        {v->put_FontUnderline, v->get_FontUnderline, DISPID_UserControl1_FontUnderline, VT_BOOL},
        {v->put_FontStrikeThru, v->get_FontStrikeThru, DISPID_UserControl1_FontStrikeThru, VT_BOOL},
    };
    // Every row gets its own value, 101 for the first and 108 for the eighth, so two slots wired
    // to one field or in the wrong order cannot agree by chance.
    SHORT token = 100;
    for (const ShortSlot& slot : shorts) {
        ASSERT_EQ(slot.put(c, ++token), S_OK);
        com::Variant value = get(control, slot.id);
        ASSERT_EQ(value.type(), slot.type);
        EXPECT_EQ(value.get().iVal, token) << std::hex << slot.id; // iVal and boolVal share their bytes
        // The two routes differ for booleans. The slot stores its SHORT untouched, so 101 came
        // back as 101 above, while Invoke converts the I2 to the member's type first, and -7
        // becomes VARIANT_TRUE. Integer members keep -7.
        ASSERT_EQ(put(control, slot.id, com::Variant::fromI2(-7)), S_OK);
        SHORT back = 0;
        ASSERT_EQ(slot.get(c, &back), S_OK);
        EXPECT_EQ(back, slot.type == VT_BOOL ? VARIANT_TRUE : -7) << std::hex << slot.id;
    }

    struct StringSlot {
        HRESULT (*put)(_UserControl1*, BSTR);
        HRESULT (*get)(_UserControl1*, BSTR*);
        DISPID id;
    };
    const StringSlot strings[] = {
        {v->put_DefaultFilename, v->get_DefaultFilename, DISPID_UserControl1_DefaultFilename},
        {v->put_DialogTitle, v->get_DialogTitle, DISPID_UserControl1_DialogTitle},
        {v->put_InitialDir, v->get_InitialDir, DISPID_UserControl1_InitialDir},
        {v->put_Filter, v->get_Filter, DISPID_UserControl1_Filter},
        {v->put_FontName, v->get_FontName, DISPID_UserControl1_FontName},
    };
    for (const StringSlot& slot : strings) {
        // The last hex digit of the identifier picks the letter, so the text tells the rows apart:
        // an identifier ending in 7 gives "slot H".
        const std::u16string text = u"slot " + std::u16string(1, char16_t(u'A' + (slot.id & 0xF)));
        com::Bstr in(text);
        ASSERT_EQ(slot.put(c, in.get()), S_OK);
        com::Variant value = get(control, slot.id);
        ASSERT_EQ(value.type(), VT_BSTR);
        EXPECT_EQ(std::u16string(value.get().bstrVal, SysStringLen(value.get().bstrVal)), text);
        ASSERT_EQ(put(control, slot.id, com::Variant::fromString(u"back")), S_OK);
        com::Bstr out;
        ASSERT_EQ(slot.get(c, out.put()), S_OK);
        EXPECT_EQ(out.view(), u"back");
    }

    // The four bytes differ, so a colour cut to 16 bits or with its bytes swapped would show. The
    // -1 put the other way checks that the sign survives.
    ASSERT_EQ(v->put_FontColor(c, 0x00563412), S_OK);
    EXPECT_EQ(get(control, DISPID_UserControl1_FontColor).get().lVal, 0x00563412);
    ASSERT_EQ(put(control, DISPID_UserControl1_FontColor, com::Variant::fromI4(-1)), S_OK);
    LONG colour = 0;
    ASSERT_EQ(v->get_FontColor(c, &colour), S_OK);
    EXPECT_EQ(colour, -1);

    // Any object with a dispatch interface will do here, because the test compares only the
    // pointer that comes back.
    auto list = com::Ptr<ICollection>();
    ASSERT_EQ(ComCreateCollection(list.put()), S_OK);
    auto* object = reinterpret_cast<IDispatch*>(list.get());
    ASSERT_EQ(v->putref_cFileTitle(c, object), S_OK);
    com::Variant title = get(control, DISPID_UserControl1_cFileTitle);
    EXPECT_EQ(title.get().pdispVal, object);
    // Starts as a non-null value that is never followed, so the null check proves that the getter
    // wrote its result even though no collection has been set.
    IDispatch* name = reinterpret_cast<IDispatch*>(1);
    ASSERT_EQ(v->get_cFileName(c, &name), S_OK);
    EXPECT_EQ(name, nullptr);
}

TEST(ControlObject, ShowThroughItsSlotRaisesTheCancelErrorAsAnErrorObject) {
    testing_support::CancellingDialogs cancelling;
    auto control = newControl();
    _UserControl1* c = early(control);
    // Left uninitialised on purpose of the check: VT_EMPTY afterwards can be relied on only if the
    // method itself wrote the result, on the cancelled path as well as on the failing one.
    VARIANT result;
    ASSERT_EQ(c->lpVtbl->ShowColor(c, &result), S_OK);
    EXPECT_EQ(result.vt, VT_EMPTY);
    // The same cancelled dialog gave S_OK just before; from here on CancelError turns it into an
    // error code.
    ASSERT_EQ(c->lpVtbl->put_CancelError(c, VARIANT_TRUE), S_OK);
    EXPECT_EQ(c->lpVtbl->ShowOpen(c, &result), PENDLOW_E_CANCEL);
    EXPECT_EQ(result.vt, VT_EMPTY);
    com::Ptr<IErrorInfo> info;
    // An early-bound call returns only an HRESULT, so the text, source and help details have to be
    // fetched from the thread's error object straight after the failing call.
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    EXPECT_EQ(description(info.get()), "Cancel was selected.");
    com::Bstr helpFile, source;
    info->lpVtbl->GetHelpFile(info.get(), helpFile.put());
    info->lpVtbl->GetSource(info.get(), source.put());
    EXPECT_EQ(helpFile.view(), u"cmdlg98.chm");
    EXPECT_EQ(source.view(), u"pendlow_control_test");
    DWORD context = 0;
    info->lpVtbl->GetHelpContext(info.get(), &context);
    EXPECT_EQ(context, 32755u);
}

TEST(ControlObject, WhatAShowMethodThrowsReachesTheHostAsACode) {
    // System dialog functions that throw, as C++ code behind them might.
    const SystemDialogFunctions throwing{
        [](LPOPENFILENAMEA) -> BOOL { throw std::bad_alloc(); },
        [](LPOPENFILENAMEA) -> BOOL { throw std::bad_alloc(); },
        [](LPCHOOSEFONTA) -> BOOL { throw std::runtime_error("no fonts"); },
        [](LPCHOOSECOLORA) -> BOOL { throw std::runtime_error("no colours"); },
        [](LPPAGESETUPDLGA) -> BOOL { throw 1; },
        [](LPPRINTDLGA) -> BOOL { throw 1; },
    };
    // The table is a local, so the earlier one must be put back before this test returns.
    const SystemDialogFunctions* before = installSystemDialogs(&throwing);
    testing_support::FakePrinters printers({{"Office"}}); // so that ShowPrinter reaches its dialog
    auto control = newControl();
    _UserControl1* c = early(control);
    VARIANT result;
    // bad_alloc keeps its meaning as E_OUTOFMEMORY, while a runtime_error and a thrown int, which
    // is no std::exception at all, both end as E_UNEXPECTED. Two methods go through the slots and
    // two through Invoke, so both entry routes are covered.
    EXPECT_EQ(c->lpVtbl->ShowOpen(c, &result), E_OUTOFMEMORY);
    EXPECT_EQ(c->lpVtbl->ShowFont(c, &result), E_UNEXPECTED);
    auto* dispatch = reinterpret_cast<IDispatch*>(c);
    com::Variant none;
    EXPECT_EQ(ComDispatchCall(dispatch, 0x60030014 /* ShowSave */, nullptr, 0, none.put(), nullptr),
              E_OUTOFMEMORY);
    EXPECT_EQ(ComDispatchCall(dispatch, 0x60030018 /* ShowPrinter */, nullptr, 0, none.put(), nullptr),
              E_UNEXPECTED);
    // Only EXPECT checks stand above, so a failed one still reaches this line. An ASSERT there
    // would return early and leave the table pointing at a dead local.
    installSystemDialogs(before);

    // The control is still whole and answers as before.
    EXPECT_EQ(get(control, 0x68030007 /* FilterIndex */).get().iVal, 1);
}

TEST(ControlObject, SavedValuesAreConvertedOrRefusedByKey) {
    struct Row {
        const char* saved;
        HRESULT expected;
        const char* mentions; // in the error's description
    };
    // The accepted row shows the conversions: the string 3 becomes the number 3, and both the
    // string True and the number 1 become VARIANT_TRUE. In the refused rows, code 13 marks a value
    // that cannot be converted and code 6 one that is out of range, as 70000 is for a 16-bit
    // property with a maximum of 32767.
    const Row rows[] = {
        {"FilterIndex=str:3\nCancelError=str:True\nMultiSelect=i4:1\n", S_OK, nullptr},
        {"FilterIndex=str:second\n", MAKE_HRESULT(1, FACILITY_CONTROL, 13), "\"FilterIndex\""},
        {"FilterIndex=i4:70000\n", MAKE_HRESULT(1, FACILITY_CONTROL, 6), "\"FilterIndex\""},
        {"CancelError=str:maybe\n", MAKE_HRESULT(1, FACILITY_CONTROL, 13), "\"CancelError\""},
        {"DialogTitle=null:\n", MAKE_HRESULT(1, FACILITY_CONTROL, 13), "\"DialogTitle\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.saved);
        com::Ptr<IPropertyBag> bag;
        ASSERT_EQ(ComLoadPropertyBag(row.saved, std::strlen(row.saved), bag.put()), S_OK);
        auto control = newControl();
        EXPECT_EQ(control->ReadProperties(bag.get()), row.expected);
        if (row.expected == S_OK) {
            // These values belong to the one accepted row, so another accepted row would need the
            // same three or expectations of its own.
            EXPECT_EQ(get(control, DISPID_UserControl1_FilterIndex).get().iVal, 3);
            EXPECT_EQ(get(control, DISPID_UserControl1_CancelError).get().boolVal, VARIANT_TRUE);
            EXPECT_EQ(get(control, DISPID_UserControl1_MultiSelect).get().boolVal, VARIANT_TRUE);
            continue;
        }
        com::Ptr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
        EXPECT_NE(description(info.get()).find(row.mentions), std::string::npos) << description(info.get());
        // A refused load leaves FilterIndex at the default that InitProperties gave it, also when
        // the refused key is FilterIndex itself.
        EXPECT_EQ(get(control, DISPID_UserControl1_FilterIndex).get().iVal, 1);
    }
}
