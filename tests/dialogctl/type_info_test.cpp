// The type information of _UserControl1, as a host that enumerates members reads it.

#include "dialogctl/pendlow.h"
#include "dialogctl/user_control_object.h"

#include "platform/com/cpp/values.h"
#include "platform/com/type_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pendlow;

namespace {

// Reads the control's type information through raw vtable calls, starting from the IDispatch
// pointer of a fresh UserControlObject. One test copies each function description into a
// comparable record and matches the whole list, order included, against one expanded from a table
// of members. The other goes from identifier to names and back from names to identifiers.
// Descriptions and strings that the calls hand out belong to the caller, so the tests release them
// after copying what they need.
struct Function {
    std::u16string name;
    MEMBERID id;
    INVOKEKIND kind;
    std::vector<VARTYPE> parameters;
    VARTYPE result;
    bool operator==(const Function&) const = default;
};

// Lets a failed comparison print readable records. std::hex stays in force until std::dec, so the
// kind and the parameter count come out in hexadecimal too.
std::ostream& operator<<(std::ostream& out, const Function& f) {
    return out << std::string(f.name.begin(), f.name.end()) << " " << std::hex << f.id << " kind " << f.kind
               << " params " << f.parameters.size() << " result " << std::dec << f.result;
}

// A failure here is recorded but does not stop the test, so the result may be null and callers
// assert on it before use.
com::Ptr<ITypeInfo> typeInfoOf(IDispatch* object) {
    com::Ptr<ITypeInfo> info;
    EXPECT_EQ(object->lpVtbl->GetTypeInfo(object, 0, LOCALE_USER_DEFAULT, info.put()), S_OK);
    return info;
}

// Asks for the name alone; the null arguments decline the other three outputs. With MEMBERID_NIL
// the answer is the name of the type itself.
std::u16string nameOf(ITypeInfo* info, MEMBERID id) {
    com::Bstr name;
    EXPECT_EQ(info->lpVtbl->GetDocumentation(info, id, name.put(), nullptr, nullptr, nullptr), S_OK);
    return std::u16string(name.view());
}

} // namespace

TEST(TypeInformation, ListsEveryMemberWithItsIdentifierKindAndTypes) {
    auto control = com::make<UserControlObject>();
    auto* object = reinterpret_cast<IDispatch*>(control->as<_UserControl1>());
    UINT count = 0;
    ASSERT_EQ(object->lpVtbl->GetTypeInfoCount(object, &count), S_OK);
    EXPECT_EQ(count, 1u);
    com::Ptr<ITypeInfo> none;
    // The count is 1, so index 0 is the sole valid one and 1 is the first past the end.
    EXPECT_EQ(object->lpVtbl->GetTypeInfo(object, 1, 0, none.put()), DISP_E_BADINDEX);

    com::Ptr<ITypeInfo> info = typeInfoOf(object);
    ASSERT_TRUE(info);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->lpVtbl->GetTypeAttr(info.get(), &attr), S_OK);
    EXPECT_TRUE(IsEqualGUID(&attr->guid, &IID__UserControl1));
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_EQ(attr->cVars, 0);
    // Copied out now, because attr must not be read once ReleaseTypeAttr has taken it back.
    const UINT functions = attr->cFuncs;
    info->lpVtbl->ReleaseTypeAttr(info.get(), attr);
    EXPECT_EQ(nameOf(info.get(), MEMBERID_NIL), u"_UserControl1");

    std::vector<Function> listed;
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(info->lpVtbl->GetFuncDesc(info.get(), i, &desc), S_OK);
        // The record holds its own copies of name and types, so it stays valid after
        // ReleaseFuncDesc.
        Function f{
            nameOf(info.get(), desc->memid), desc->memid, desc->invkind, {}, desc->elemdescFunc.tdesc.vt};
        for (SHORT p = 0; p < desc->cParams; ++p)
            f.parameters.push_back(desc->lprgelemdescParam[p].tdesc.vt);
        EXPECT_EQ(desc->funckind, FUNC_DISPATCH);
        listed.push_back(f);
        info->lpVtbl->ReleaseFuncDesc(info.get(), desc);
    }
    // Valid indexes run from 0 to functions - 1; the count itself must be refused.
    FUNCDESC* past = nullptr;
    EXPECT_EQ(info->lpVtbl->GetFuncDesc(info.get(), functions, &past), TYPE_E_ELEMENTNOTFOUND);

    // The interface's members in slot order, as hosts bind to them.
    struct Member {
        std::u16string name;
        MEMBERID id;
        VARTYPE type; // VT_EMPTY: a method
    };
    // Identifiers are written out as numbers, so a changed constant in the header cannot quietly
    // change the expectation with it.
    const Member members[] = {
        {u"cFileName", 0x40030000, VT_DISPATCH},   {u"cFileTitle", 0x40030001, VT_DISPATCH},
        {u"CancelError", 0x6803000D, VT_BOOL},     {u"MultiSelect", 0x6803000C, VT_BOOL},
        {u"DefaultFilename", 0x6803000B, VT_BSTR}, {u"DialogTitle", 0x6803000A, VT_BSTR},
        {u"InitialDir", 0x68030009, VT_BSTR},      {u"Filter", 0x68030008, VT_BSTR},
        {u"FilterIndex", 0x68030007, VT_I2},       {u"FontName", 0x68030006, VT_BSTR},
        {u"FontSize", 0x68030005, VT_I2},          {u"FontColor", 0x68030004, VT_I4},
        {u"FontBold", 0x68030003, VT_BOOL},        {u"FontItalic", 0x68030002, VT_BOOL},
        {u"FontUnderline", 0x68030001, VT_BOOL},   {u"FontStrikeThru", 0x68030000, VT_BOOL},
        {u"ShowOpen", 0x60030013, VT_EMPTY},       {u"ShowSave", 0x60030014, VT_EMPTY},
        {u"ShowFont", 0x60030015, VT_EMPTY},       {u"ShowColor", 0x60030016, VT_EMPTY},
        {u"ShowPageSetup", 0x60030017, VT_EMPTY},  {u"ShowPrinter", 0x60030018, VT_EMPTY},
    };
    std::vector<Function> expected;
    for (const Member& m : members) {
        if (m.type == VT_EMPTY) {
            expected.push_back({m.name, m.id, INVOKE_FUNC, {}, VT_VARIANT});
            continue;
        }
        // A property becomes two functions under one identifier: cFileName gives a get returning
        // VT_DISPATCH and a put by reference taking VT_DISPATCH, while FilterIndex gets a plain
        // put taking VT_I2. Sixteen properties and six methods make 38 functions.
        const INVOKEKIND put = m.type == VT_DISPATCH ? INVOKE_PROPERTYPUTREF : INVOKE_PROPERTYPUT;
        expected.push_back({m.name, m.id, INVOKE_PROPERTYGET, {}, m.type});
        expected.push_back({m.name, m.id, put, {m.type}, VT_VOID});
    }
    EXPECT_EQ(listed, expected);
}

TEST(TypeInformation, NamesTheLetsArgumentsAndLooksNamesUp) {
    auto control = com::make<UserControlObject>();
    com::Ptr<ITypeInfo> info = typeInfoOf(reinterpret_cast<IDispatch*>(control->as<_UserControl1>()));
    ASSERT_TRUE(info);
    struct Case {
        MEMBERID id;
        std::vector<std::u16string> names;
    };
    // The member's name comes first, then the names of its arguments. A property's get has none,
    // so the second name is that of the put's argument; ShowOpen takes nothing and yields one
    // name.
    const Case cases[] = {
        {DISPID_UserControl1_DefaultFilename, {u"DefaultFilename", u"New_Filename"}},
        {DISPID_UserControl1_DialogTitle, {u"DialogTitle", u"New_DialogTitle"}},
        {DISPID_UserControl1_ShowOpen, {u"ShowOpen"}},
    };
    for (const Case& c : cases) {
        BSTR names[4] = {};
        UINT count = 0;
        ASSERT_EQ(info->lpVtbl->GetNames(info.get(), c.id, names, 4, &count), S_OK);
        std::vector<std::u16string> got;
        for (UINT i = 0; i < count; ++i) {
            // The length comes from the BSTR itself, and the string is freed once copied.
            got.emplace_back(names[i], SysStringLen(names[i]));
            SysFreeString(names[i]);
        }
        EXPECT_EQ(got, c.names);
    }
    BSTR one = nullptr;
    UINT count = 0;
    // With room for a single name the call still succeeds and reports just the one it wrote.
    EXPECT_EQ(info->lpVtbl->GetNames(info.get(), DISPID_UserControl1_Filter, &one, 1, &count), S_OK);
    EXPECT_EQ(count, 1u);
    SysFreeString(one);
    EXPECT_EQ(info->lpVtbl->GetNames(info.get(), 0x12345, &one, 1, &count), TYPE_E_ELEMENTNOTFOUND);

    // Written in lower case on purpose: the lookup must ignore case and still find ShowOpen.
    OLECHAR showOpen[] = u"showopen";
    OLECHAR member[] = u"DefaultFilename", argument[] = u"New_Filename", unknown[] = u"Nope";
    MEMBERID ids[2] = {};
    OLECHAR* byName[] = {showOpen};
    EXPECT_EQ(info->lpVtbl->GetIDsOfNames(info.get(), byName, 1, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_UserControl1_ShowOpen);
    OLECHAR* withArgument[] = {member, argument};
    EXPECT_EQ(info->lpVtbl->GetIDsOfNames(info.get(), withArgument, 2, ids), S_OK);
    EXPECT_EQ(ids[0], DISPID_UserControl1_DefaultFilename);
    // An argument's identifier is its zero-based position, so the put's one argument is 0.
    EXPECT_EQ(ids[1], 0);
    OLECHAR* wrong[] = {unknown};
    EXPECT_EQ(info->lpVtbl->GetIDsOfNames(info.get(), wrong, 1, ids), DISP_E_UNKNOWNNAME);
    // A failed lookup also overwrites the slot, which still held the identifier from the call
    // before.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}
