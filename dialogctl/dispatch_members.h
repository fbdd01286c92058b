#pragma once
// The members of the dispatch interface _UserControl1 in slot order, with the dispatch identifiers hosts
// bind to, the field behind each property, and the name sent with its property-changed notification.

#include "dialogctl/user_control.h"

#include "platform/com/cpp/dispatch_support.h"
#include "platform/com/type_info.h"

#include <span>
#include <string_view>

namespace pendlow {

enum class MemberType { Collection, Boolean, Integer, Long, String, Method };

// Whether the host saves the property, so that its Let tells the host under the property's name.
enum class Saved { No, Yes };

struct DispatchMember {
    std::u16string_view name;
    DISPID id;
    MemberType type;
    // Exactly one of these is set: the field behind a property, or the Show method.
    com::Ptr<IDispatch> UserControlFields::*objectField = nullptr;
    std::int16_t UserControlFields::*shortField = nullptr; // Boolean and Integer
    Long UserControlFields::*longField = nullptr;
    String UserControlFields::*stringField = nullptr;
    Fallible<ShowResult> (UserControl1::*method)() = nullptr;
    Saved saved = Saved::No;
};

std::span<const DispatchMember> userControl1Members();

// The member with this identifier; nullptr if none.
const DispatchMember* memberById(DISPID id);

// Names and identifiers of the members, for GetIDsOfNames.
std::span<const com::DispatchMember> userControl1Names();

// The functions of _UserControl1 in slot order (a property's get before its put), for its type
// information: each property's get and its Let (Set for the two collections, whose argument is an object
// reference), then the six methods.
std::span<const COM_FUNCTION_INFO> userControl1Functions();

} // namespace pendlow
