/*
 * Describes the control's dispatch interface in one constant table and derives every other view
 * from it. Lookups by identifier search the table directly, while the name list and the function
 * list are built from it on first use and then kept in static storage, so the spans and pointers
 * handed out stay valid between calls. Table order carries through to both lists, and the function
 * list also relies on it to pair each member with its argument name by index.
 */
#include "dialogctl/dispatch_members.h"

#include <array>
#include <string>
#include <vector>

namespace pendlow {

namespace {

using F = UserControlFields;
using T = MemberType;

// Each entry sets just the member pointer that fits its type: Boolean and Integer share
// shortField, since both are 16 bits wide. The seven properties from CancelError to FilterIndex
// are marked as saved; the font properties and the two collections keep the default, Saved::No.
const std::array<DispatchMember, 22> members = {{
    {.name = u"cFileName", .id = 0x40030000, .type = T::Collection, .objectField = &F::cFileName},
    {.name = u"cFileTitle", .id = 0x40030001, .type = T::Collection, .objectField = &F::cFileTitle},
    {.name = u"CancelError",
     .id = 0x6803000D,
     .type = T::Boolean,
     .shortField = &F::CancelError,
     .saved = Saved::Yes},
    {.name = u"MultiSelect",
     .id = 0x6803000C,
     .type = T::Boolean,
     .shortField = &F::MultiSelect,
     .saved = Saved::Yes},
    {.name = u"DefaultFilename",
     .id = 0x6803000B,
     .type = T::String,
     .stringField = &F::DefaultFilename,
     .saved = Saved::Yes},
    {.name = u"DialogTitle",
     .id = 0x6803000A,
     .type = T::String,
     .stringField = &F::DialogTitle,
     .saved = Saved::Yes},
    {.name = u"InitialDir",
     .id = 0x68030009,
     .type = T::String,
     .stringField = &F::InitialDir,
     .saved = Saved::Yes},
    {.name = u"Filter", .id = 0x68030008, .type = T::String, .stringField = &F::Filter, .saved = Saved::Yes},
    {.name = u"FilterIndex",
     .id = 0x68030007,
     .type = T::Integer,
     .shortField = &F::FilterIndex,
     .saved = Saved::Yes},
    {.name = u"FontName", .id = 0x68030006, .type = T::String, .stringField = &F::FontName},
    {.name = u"FontSize", .id = 0x68030005, .type = T::Integer, .shortField = &F::FontSize},
    {.name = u"FontColor", .id = 0x68030004, .type = T::Long, .longField = &F::FontColor},
    {.name = u"FontBold", .id = 0x68030003, .type = T::Boolean, .shortField = &F::FontBold},
    {.name = u"FontItalic", .id = 0x68030002, .type = T::Boolean, .shortField = &F::FontItalic},
    {.name = u"FontUnderline", .id = 0x68030001, .type = T::Boolean, .shortField = &F::FontUnderline},
    {.name = u"FontStrikeThru", .id = 0x68030000, .type = T::Boolean, .shortField = &F::FontStrikeThru},
    {.name = u"ShowOpen", .id = 0x60030013, .type = T::Method, .method = &UserControl1::ShowOpen},
    {.name = u"ShowSave", .id = 0x60030014, .type = T::Method, .method = &UserControl1::ShowSave},
    {.name = u"ShowFont", .id = 0x60030015, .type = T::Method, .method = &UserControl1::ShowFont},
    {.name = u"ShowColor", .id = 0x60030016, .type = T::Method, .method = &UserControl1::ShowColor},
    {.name = u"ShowPageSetup", .id = 0x60030017, .type = T::Method, .method = &UserControl1::ShowPageSetup},
    {.name = u"ShowPrinter", .id = 0x60030018, .type = T::Method, .method = &UserControl1::ShowPrinter},
}};

} // namespace

std::span<const DispatchMember> userControl1Members() {
    return members;
}

// Compares identifiers one by one in table order. The result points into the constant table, so
// the caller must not free it.
const DispatchMember* memberById(DISPID id) {
    for (const DispatchMember& member : members) {
        if (member.id == id)
            return &member;
    }
    return nullptr;
}

// Takes its array size from the table, so an added member can't be left out here.
std::span<const com::DispatchMember> userControl1Names() {
    static const auto names = [] {
        std::array<com::DispatchMember, std::tuple_size_v<decltype(members)>> out{};
        for (std::size_t i = 0; i < members.size(); ++i)
            out[i] = {members[i].name.data(), members[i].id}; // the names are literals, so NUL-terminated
        return out;
    }();
    return names;
}

namespace {

// Maps a member's type to the variant type that its get returns and its put accepts.
VARTYPE typeOf(MemberType type) {
    switch (type) {
    case MemberType::Collection:
        return VT_DISPATCH;
    case MemberType::Boolean:
        return VT_BOOL;
    case MemberType::Integer:
        return VT_I2;
    case MemberType::Long:
        return VT_I4;
    case MemberType::String:
        return VT_BSTR;
    case MemberType::Method:
        break;
    }
    // Reached for methods, whose result is a Variant holding Empty or a Long.
    return VT_VARIANT;
}

// The Let's argument is the property's name after "New_", except DefaultFilename's, New_Filename.
std::u16string argumentNameOf(const DispatchMember& member) {
    if (member.name == u"DefaultFilename")
        return u"New_Filename";
    // FontSize, for example, gives New_FontSize.
    return u"New_" + std::u16string(member.name);
}

} // namespace

std::span<const COM_FUNCTION_INFO> userControl1Functions() {
    // Owns the strings that the function list points to, so it must be built first and stay
    // unchanged afterwards. Methods get an entry too, though it goes unused, so that index i means
    // the same member here and in the table.
    static const std::vector<std::u16string> argumentNames = [] {
        std::vector<std::u16string> out;
        for (const DispatchMember& member : members)
            out.push_back(argumentNameOf(member));
        return out;
    }();
    static const std::vector<COM_FUNCTION_INFO> functions = [] {
        std::vector<COM_FUNCTION_INFO> out;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const DispatchMember& m = members[i];
            const VARTYPE type = typeOf(m.type);
            if (m.type == MemberType::Method) {
                // VT_EMPTY with a null name stands for no argument.
                out.push_back({m.name.data(), m.id, INVOKE_FUNC, VT_VARIANT, VT_EMPTY, nullptr});
                continue;
            }
            const INVOKEKIND put =
                m.type == MemberType::Collection ? INVOKE_PROPERTYPUTREF : INVOKE_PROPERTYPUT;
            // Get and put share one identifier and differ only in invoke kind. The sixteen
            // properties give two entries each and the six methods one, 38 in all.
            out.push_back({m.name.data(), m.id, INVOKE_PROPERTYGET, type, VT_EMPTY, nullptr});
            out.push_back({m.name.data(), m.id, put, VT_VOID, type, argumentNames[i].c_str()});
        }
        return out;
    }();
    return functions;
}

} // namespace pendlow
