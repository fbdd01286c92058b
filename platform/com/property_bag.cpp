// The host's property bag: the values a control saves, in the order written, leaving out defaults; and
// its saved-data text form.

#include "platform/com/property_bag.h"
#include "platform/com/cpp/object.h"
#include "platform/com/cpp/values.h"
#include "platform/com/error_info.h"
#include "platform/com/property_text.h"
#include "platform/com/unicode.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Answered only by bags of this runtime, so that saving can tell them from a control's own.
constexpr IID IID_HostPropertyBag = {
    0x76968A44, 0x80E9, 0x457B, {0x8F, 0x8C, 0x39, 0xE5, 0xB2, 0xAA, 0x3D, 0x2E}};
constexpr const char* source = "Property bag";

// These are the types that appendLine() and parseLine() have a tag for. A type added here needs a
// tag in both, or it would be saved as "empty:".
bool isSavable(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_BSTR:
    case VT_ERROR:
        return true;
    default:
        return false;
    }
}

bool sameValue(const VARIANT& a, const VARIANT& b) {
    // The union member read below is picked by the type, so the types must agree first.
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_I2:
        return a.iVal == b.iVal;
    case VT_I4:
        return a.lVal == b.lVal;
    case VT_BOOL:
        return a.boolVal == b.boolVal;
    case VT_ERROR:
        return a.scode == b.scode;
    case VT_BSTR:
        // A null BSTR has length 0 and equals an empty text. Lengths are compared before the
        // bytes, so memcmp() stays within both texts, and embedded nulls take part in the
        // comparison.
        return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
               std::memcmp(a.bstrVal ? a.bstrVal : u"", b.bstrVal ? b.bstrVal : u"",
                           SysStringByteLen(a.bstrVal)) == 0;
    default:
        return true;
    }
}

// Equal once the value is converted to the default's type: False and an Integer 0 are the same default.
bool equalsDefault(const VARIANT& value, const VARIANT& defaultValue) {
    com::Variant converted;
    // A value that cannot be converted, such as the text "abc" against an Integer default, counts
    // as different, so it is kept rather than dropped.
    if (FAILED(VariantChangeType(converted.put(), &value, VARIANT_NOVALUEPROP, defaultValue.vt)))
        return false;
    return sameValue(converted.get(), defaultValue);
}

// A line of the saved form is split at its first '=', and a line feed ends it, so a name may hold
// neither. Other characters below 0x20 and 0x7F are refused too, while spaces are allowed. Both
// Write() and parseLine() apply this rule, so a name that one accepts is accepted by the other.
bool isValidName(std::u16string_view name) {
    if (name.empty())
        return false;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F || c == u'=')
            return false;
    }
    return true;
}

// Why VariantCopyInd could not read a value the caller passed: each failure in words of its own.
std::string whyUnreadable(const VARIANT& value, HRESULT hr) {
    char text[96];
    if (hr == DISP_E_BADVARTYPE) {
        // Checked ahead of the general text, because the type number of the outer reference would
        // not show that the inner one is at fault.
        if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal && (value.pvarVal->vt & VT_BYREF))
            return "it is a reference to another reference, which is no value.";
        std::snprintf(text, sizeof text, "its type 0x%04X is not a type of value.", unsigned(value.vt));
        return text;
    }
    if (hr == E_INVALIDARG && (value.vt & VT_BYREF) && !value.byref)
        return "it is passed by reference through a null pointer.";
    // Codes without a case above use the runtime's own text, with a fixed phrase when it has none.
    const char* reason = ComHResultText(hr);
    return reason ? reason : "it cannot be read.";
}

struct Entry {
    std::u16string name;
    com::Variant value;
};

// Keeps the entries in a vector for their order and a map for lookup by name. The two must agree:
// for each i, m_positions[m_entries[i].name] is i. Write(), erase() and load() each change both
// sides.
class PropertyBag final : public com::Object<PropertyBag, IPropertyBag> {
public:
    const std::vector<Entry>& entries() const { return m_entries; }

    void* findInterface(REFIID riid) {
        // The private identifier answers with the ordinary IPropertyBag pointer. It adds no
        // methods; it proves that the object behind the pointer is a PropertyBag.
        return IsEqualGUID(riid, &IID_HostPropertyBag) ? as<IPropertyBag>() : nullptr;
    }

    HRESULT Read(const OLECHAR* name, const VARIANT* defaultValue, VARIANT* value) {
        if (!name || !value)
            return E_POINTER;
        // VariantInit() releases nothing, so the caller must not pass a variant that still owns a
        // text or an object.
        VariantInit(value);
        if (const Entry* entry = find(name))
            return VariantCopy(value, &entry->value.get());
        // A name that is absent yields the default with references followed, or an empty value
        // when no default is given. Since Write() drops values equal to their default, a control
        // has to pass the same default here to get them back.
        return defaultValue ? VariantCopyInd(value, defaultValue) : S_OK;
    }

    // All checks come before the first change, so a refused write leaves the bag as it was.
    HRESULT Write(const OLECHAR* name, const VARIANT* value, const VARIANT* defaultValue) {
        if (!name || !value)
            return ComSetError(E_POINTER, source, "A property was written without its name or its value.");
        const std::u16string_view key(name);
        if (!isValidName(key))
            return ComSetError(E_INVALIDARG, source,
                               ("The property name \"" + com::utf8FromUtf16(key) +
                                "\" cannot be saved: it is empty or holds '=' or a control character.")
                                   .c_str());
        com::Variant copy;
        // Copies through a reference, so the bag holds the value itself and later changes to the
        // caller's variable do not reach it.
        HRESULT hr = VariantCopyInd(copy.put(), value);
        if (FAILED(hr))
            return ComSetError(hr, source,
                               ("The value of the property \"" + com::utf8FromUtf16(key) +
                                "\" cannot be saved: " + whyUnreadable(*value, hr))
                                   .c_str());
        if (!isSavable(copy.type()))
            return ComSetError(E_INVALIDARG, source,
                               ("The value of the property \"" + com::utf8FromUtf16(key) +
                                "\" cannot be saved: only numbers, Booleans and texts can.")
                                   .c_str());
        const bool isDefault = defaultValue && equalsDefault(copy.get(), *defaultValue);
        Entry* entry = find(key);
        // Writing the default also removes an earlier value. After 5 is stored, writing 0 with
        // default 0 must not leave the 5 behind to be saved.
        if (isDefault) {
            if (entry)
                erase(size_t(entry - m_entries.data()));
        } else if (entry) {
            // An overwritten value keeps its place in the order; one that was erased and is
            // written again goes to the end.
            entry->value = std::move(copy);
        } else {
            // The size before push_back() is the index the new entry will get, so this line has to
            // come first.
            m_positions.emplace(key, m_entries.size());
            m_entries.push_back(Entry{std::u16string(key), std::move(copy)});
        }
        return S_OK;
    }

    // `positions` is the place of each name in `entries`.
    void load(std::vector<Entry> entries, std::unordered_map<std::u16string, size_t> positions) {
        // Replaces everything the bag held. The caller vouches that the two containers agree, as
        // they are not compared here.
        m_entries = std::move(entries);
        m_positions = std::move(positions);
    }

private:
    ~PropertyBag() override = default;

    // The pointer leads into m_entries, so it is good just until an entry is added or erased.
    Entry* find(std::u16string_view name) {
        const auto at = m_positions.find(std::u16string(name));
        return at == m_positions.end() ? nullptr : &m_entries[at->second];
    }

    void erase(size_t position) {
        // The map goes first, while the entry that holds the name still exists. Erasing B from A,
        // B, C then moves C from 2 to 1, and reindexFrom(1) records that; entries before the
        // position keep their index.
        m_positions.erase(m_entries[position].name);
        m_entries.erase(m_entries.begin() + std::ptrdiff_t(position));
        reindexFrom(position);
    }

    void reindexFrom(size_t position) {
        for (size_t i = position; i < m_entries.size(); ++i)
            m_positions[m_entries[i].name] = i;
    }

    std::vector<Entry> m_entries;
    std::unordered_map<std::u16string, size_t> m_positions; // name -> place in m_entries
};

// The saved-data form.

void appendLine(std::string& out, const Entry& entry) {
    // Writes name=type:text and a line feed. The type tag lets a value come back with the type it
    // had: an Integer 5 becomes "i2:5" and a Long 5 becomes "i4:5".
    com::property_text::append(out, entry.name);
    out += '=';
    const VARIANT& value = entry.value.get();
    switch (value.vt) {
    case VT_BOOL:
        out += value.boolVal ? "bool:True" : "bool:False";
        break;
    case VT_I2:
        out += "i2:" + std::to_string(value.iVal);
        break;
    case VT_I4:
        out += "i4:" + std::to_string(value.lVal);
        break;
    case VT_ERROR:
        out += "error:" + std::to_string(value.scode);
        break;
    case VT_BSTR:
        out += "str:";
        // The length is passed along, so a text with a null character inside is not cut short
        // there.
        com::property_text::append(out, {value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal)});
        break;
    case VT_NULL:
        out += "null:";
        break;
    default:
        out += "empty:";
        break;
    }
    out += '\n';
}

template <class Integer> bool parseInteger(std::string_view text, Integer& value) {
    // The number must fill the whole text and fit the type of the argument. For an i2, "-12" is
    // read, while "12x", " 12", "+12" and 40000 are refused, the last because 16 bits end at
    // 32767.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// One line into an entry; the reason on failure.
const char* parseLine(std::string_view line, Entry& entry) {
    // Null means success. The split is at the first '=', which a valid name cannot hold, so
    // further ones belong to the value.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return "it has no '='";
    const std::string_view name = line.substr(0, equals);
    const std::string_view rest = line.substr(equals + 1);
    if (const char* reason = com::property_text::decode(name, entry.name))
        return reason;
    if (!isValidName(entry.name))
        return "its name is empty or holds a control character";
    // Only the first colon separates: "str:a:b" is the type "str" with the text "a:b".
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return "its value has no type";
    const std::string_view type = rest.substr(0, colon);
    const std::string_view text = rest.substr(colon + 1);
    // The type is set after the payload in the cases that can fail, so a failed line never leaves
    // a variant that claims a number or text it does not have.
    VARIANT* value = entry.value.put();
    if (type == "bool") {
        // The spelling is exact, as appendLine() writes it; "true" or "1" is refused.
        if (text != "True" && text != "False")
            return "a bool value is neither True nor False";
        value->vt = VT_BOOL;
        value->boolVal = text == "True" ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (type == "i2") {
        if (!parseInteger(text, value->iVal))
            return "an i2 value is not a 16-bit whole number";
        value->vt = VT_I2;
    } else if (type == "i4") {
        if (!parseInteger(text, value->lVal))
            return "an i4 value is not a 32-bit whole number";
        value->vt = VT_I4;
    } else if (type == "error") {
        if (!parseInteger(text, value->scode))
            return "an error value is not a 32-bit whole number";
        value->vt = VT_ERROR;
    } else if (type == "str") {
        std::u16string wide;
        if (const char* reason = com::property_text::decode(text, wide))
            return reason;
        value->bstrVal = SysAllocStringLen(wide.data(), UINT(wide.size()));
        // Tested before the type becomes VT_BSTR. A null here means the allocation failed, since
        // an empty text still gets a BSTR of its own.
        if (!value->bstrVal)
            return "memory ran out";
        value->vt = VT_BSTR;
    } else if (type == "null" || type == "empty") {
        if (!text.empty())
            return "an empty or null value has text after it";
        value->vt = type == "null" ? VT_NULL : VT_EMPTY;
    } else {
        return "its type is unknown";
    }
    return nullptr;
}

} // namespace

namespace {

HRESULT createPropertyBag(IPropertyBag** bag) {
    return com::makeInto<PropertyBag>(bag);
}

// The text comes from CoTaskMemAlloc(), so the caller frees it with CoTaskMemFree(). The length is
// optional and leaves out the terminating null; an empty bag gives an empty text, not a null
// pointer.
HRESULT savePropertyBag(IPropertyBag* bag, char** text, size_t* length) {
    if (!bag || !text)
        return E_POINTER;
    *text = nullptr;
    com::Ptr<IPropertyBag> own;
    // This query must succeed before implementationOf() below, which takes the object to be a
    // PropertyBag. A control's own bag does not know the identifier and is turned away here.
    if (FAILED(bag->lpVtbl->QueryInterface(bag, &IID_HostPropertyBag, own.putVoid())))
        return ComSetError(E_INVALIDARG, source, "Only a property bag made by the host can be saved.");
    std::string out;
    for (const Entry& entry : com::implementationOf<PropertyBag>(own.get())->entries())
        appendLine(out, entry);
    *text = static_cast<char*>(CoTaskMemAlloc(out.size() + 1));
    if (!*text)
        return E_OUTOFMEMORY;
    std::memcpy(*text, out.c_str(), out.size() + 1);
    if (length)
        *length = out.size();
    return S_OK;
}

// A null text is accepted with length 0 and gives an empty bag. The bag is created after every
// line has been read, so one bad line yields an error and no bag at all.
HRESULT loadPropertyBag(const char* text, size_t length, IPropertyBag** bag) {
    if (!bag || (length && !text))
        return E_POINTER;
    *bag = nullptr;
    std::vector<Entry> entries;
    std::unordered_map<std::u16string, size_t> positions;
    std::string_view rest(text ? text : "", length);
    // An upper limit on the entries, since blank lines and repeated names add none. Reserving it
    // spares both containers from growing during the loop.
    const size_t lines = size_t(std::count(rest.begin(), rest.end(), '\n')) + 1;
    entries.reserve(lines);
    positions.reserve(lines);
    // Counts blank lines too, so the number in an error message matches the one a text editor
    // shows.
    for (size_t lineNumber = 1; !rest.empty(); ++lineNumber) {
        const size_t end = rest.find('\n');
        // Without a final line feed, end is npos and substr() takes all that is left, so the last
        // line is still read.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Accepts data whose lines end in CR LF; otherwise the CR would become part of the value
        // and "i4:5" would fail to parse.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        Entry entry;
        if (const char* reason = parseLine(line, entry)) {
            const std::string message = "Line " + std::to_string(lineNumber) + " of the saved data (\"" +
                                        std::string(line.substr(0, 80)) + "\") cannot be read: " + reason +
                                        ".";
            return ComSetError(E_INVALIDARG, source, message.c_str());
        }
        // A name given again keeps its first place and takes the later value.
        const auto [at, added] = positions.try_emplace(entry.name, entries.size());
        // try_emplace() was given entries.size() as the place, which is right just because a new
        // name is appended at once.
        if (added)
            entries.push_back(std::move(entry));
        else
            entries[at->second].value = std::move(entry.value);
    }
    auto object = com::make<PropertyBag>();
    if (!object)
        return E_OUTOFMEMORY;
    object->load(std::move(entries), std::move(positions));
    *bag = object.detach()->as<IPropertyBag>();
    return S_OK;
}

} // namespace

// The entry points, through guarded(): nothing C++ throws reaches a caller in C.
extern "C" {

HRESULT ComCreatePropertyBag(IPropertyBag** bag) {
    return com::guarded([&] { return createPropertyBag(bag); });
}

HRESULT ComSavePropertyBag(IPropertyBag* bag, char** text, size_t* length) {
    return com::guarded([&] { return savePropertyBag(bag, text, length); });
}

HRESULT ComLoadPropertyBag(const char* text, size_t length, IPropertyBag** bag) {
    return com::guarded([&] { return loadPropertyBag(text, length, bag); });
}

} // extern "C"
