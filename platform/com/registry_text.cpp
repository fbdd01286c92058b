// The registry's text form: one entry a line, a kind and tab-separated key=value fields, '%' escaping.

#include "platform/com/registry_text.h"

#include "platform/core/hex.h"

#include <charconv>
#include <climits>
#include <cstdio>

namespace com::registry {

namespace {

// Turns the registry's text into records and records back into text. parse() cuts the text into
// lines, fieldsOf() cuts a line into a kind and its unescaped fields, and readClass() or
// readTypeLib() fills a record from them. A failure comes back as a phrase giving the reason, to
// which parse() adds the line number. serialise() goes the other way and escapes the free-text
// values. Unknown fields and kinds travel through in their written form, so a read followed by a
// write keeps them.
constexpr std::string_view header =
    "# Component registry: classes and type libraries of registered component modules.";

// Escapes the bytes that would break the line format: a tab separates fields, a newline ends an
// entry and '%' starts an escape. A tab becomes %09 and '%' becomes %25; other bytes, such as
// those of UTF-8 text, pass unchanged.
std::string escape(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '\t' || c == '\n' || c == '\r' || byte == 0) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// Reverses escape(), but takes an escape of any byte: %41 gives 'A'. On false, out holds what was
// decoded before the bad '%'.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: for "%4", i + 2 equals the size, so it is refused
        // without reading past the end. A bad high digit makes low -1 too, so testing low covers
        // both.
        const int high = i + 2 < text.size() ? platform::hexDigitValue(text[i + 1]) : -1;
        const int low = high < 0 ? -1 : platform::hexDigitValue(text[i + 2]);
        if (low < 0)
            return false;
        out += char(high << 4 | low);
        i += 2;
    }
    return true;
}

// Kinds and keys both pass this test, so neither can hold '%', '=' or a tab, and they are written
// and compared without escaping.
bool isWord(std::string_view text) {
    if (text.empty() || !(text[0] >= 'a' && text[0] <= 'z'))
        return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

std::string guidText(const GUID& guid) {
    char text[COM_GUID_STRING_LENGTH + 1];
    ComGuidToString(&guid, text);
    return text;
}

// The 0x prefix is what makes parseNumber() read the value back in base 16: 26 is written as
// 0x0000001A.
std::string hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

const char* threadingName(ComThreading threading) {
    switch (threading) {
    case ComThreadingFree:
        return "free";
    case ComThreadingBoth:
        return "both";
    // Any other value is written as apartment, so the output is always a name that readClass()
    // accepts.
    default:
        return "apartment";
    }
}

// Succeeds only if the whole text is one number that fits Number: "12x" stops before the end, and
// "65536" is out of range for a 16-bit version part.
template <class Number> bool parseNumber(std::string_view text, Number& value) {
    int base = 10;
    // A bare "0x" is too short for the prefix, stays in base 10 and fails because reading stops at
    // the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// These fields are still escaped as they were read. Escaping them again would turn %25 into %2525
// and change them at each rewrite.
void appendOthers(std::string& out, const std::vector<std::string>& fields) {
    for (const std::string& field : fields)
        out += "\t" + field;
}

// One entry's fields, as read: the known ones unescaped, the others kept as written.
struct Field {
    // key and written are views into the text being parsed and must not outlive it; the readers
    // copy what they keep into the record. value owns its bytes because unescaping can change
    // them.
    std::string_view key;
    std::string value;
    std::string_view written;
};

// Checks and reads the fields of one line; the reason on failure.
std::optional<std::string> fieldsOf(std::string_view line, std::string_view& kind, std::vector<Field>& out) {
    out.clear();
    const size_t tab = line.find('\t');
    // With no tab, tab is npos: the whole line is the kind and the loop below does not run.
    kind = line.substr(0, tab);
    if (!isWord(kind))
        return "it does not begin with a kind of entry (a lower-case word)";
    // start is the position of the tab before a field: "class\ta=1\tb=2" gives 5, then 9, and the
    // missing next tab ends the loop. A trailing tab makes an empty field, which is refused for
    // want of '='.
    for (size_t start = tab; start != std::string_view::npos;) {
        const size_t end = line.find('\t', start + 1);
        const std::string_view field =
            line.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        start = end;
        // The first '=' splits the field, so the value may contain more of them unescaped.
        const size_t equals = field.find('=');
        if (equals == std::string_view::npos || !isWord(field.substr(0, equals)))
            return "the field \"" + std::string(field.substr(0, 40)) + "\" is not of the form key=value";
        Field parsed{field.substr(0, equals), {}, field};
        if (!unescape(field.substr(equals + 1), parsed.value))
            return "the field \"" + std::string(parsed.key) +
                   "\" holds a '%' that is not followed by two hexadecimal digits";
        // The readers rely on keys being unique: flags are only ever OR-ed in, so control=1
        // followed by control=0 would leave the bit set.
        for (const Field& earlier : out) {
            if (earlier.key == parsed.key)
                return "the field \"" + std::string(parsed.key) + "\" is given twice";
        }
        out.push_back(std::move(parsed));
    }
    return std::nullopt;
}

// A text that becomes a C string of `capacity` bytes in an entry: one that would be cut is refused, so
// that a long path never turns into a shorter one naming another file.
std::optional<std::string> checkText(const Field& field, size_t capacity) {
    // An escaped %00 can put a NUL here, and a C string would end at it.
    if (field.value.find('\0') != std::string::npos)
        return "its " + std::string(field.key) + " holds a NUL byte";
    // The capacity includes the terminating NUL, so 16 bytes admit a text of at most 15.
    if (field.value.size() >= capacity)
        return "its " + std::string(field.key) + " is " + std::to_string(field.value.size()) +
               " bytes long, more than the " + std::to_string(capacity - 1) + " allowed";
    return std::nullopt;
}

// Accepts the fields in any order; an absent one leaves the record's default. On failure the
// record may be half filled, so parse() stores it only after success.
std::optional<std::string> readClass(const std::vector<Field>& fields, ClassRecord& record) {
    bool hasClsid = false;
    for (const Field& field : fields) {
        const std::string_view key = field.key;
        const std::string& value = field.value;
        std::optional<std::string> problem;
        if (key == "clsid") {
            if (FAILED(ComGuidFromString(value.c_str(), &record.clsid)))
                return "its clsid is not a GUID in braces";
            hasClsid = true;
        } else if (key == "progid") {
            problem = checkText(field, COM_PROGID_CAPACITY);
            record.progId = value;
        } else if (key == "module") {
            // The path must fit both limits, so the smaller one counts.
            problem = checkText(field, PATH_MAX < COM_PATH_CAPACITY ? PATH_MAX : COM_PATH_CAPACITY);
            record.module = value;
        } else if (key == "control" || key == "creatable") {
            if (value != "0" && value != "1")
                return "its " + std::string(key) + " is neither 0 nor 1";
            // A 0 needs no action, as the flags of a new record start at zero.
            if (value == "1")
                record.flags |= key == "control" ? COM_CLASS_CONTROL : COM_CLASS_CREATABLE;
        } else if (key == "misc") {
            if (!parseNumber(value, record.miscStatus))
                return "its misc is not a 32-bit number";
        } else if (key == "toolbox") {
            if (!parseNumber(value, record.toolboxBitmap))
                return "its toolbox is not a 32-bit number";
        } else if (key == "threading") {
            if (value == "apartment")
                record.threading = ComThreadingApartment;
            else if (value == "free")
                record.threading = ComThreadingFree;
            else if (value == "both")
                record.threading = ComThreadingBoth;
            else
                return "its threading is none of apartment, free and both";
        } else {
            // Kept in the written, still escaped form that appendOthers() expects.
            record.otherFields.emplace_back(field.written);
        }
        if (problem)
            return problem;
    }
    // Checked after the loop because the clsid may come last. The flag is needed since a missing
    // clsid leaves an all-zero GUID, which looks the same as one given that way.
    if (!hasClsid)
        return "it has no clsid";
    if (record.module.empty())
        return "it has no module";
    return std::nullopt;
}

// Works like readClass(), but the libid is the one required field: without a version the record
// stays at 0.0, and without an lcid at 0.
std::optional<std::string> readTypeLib(const std::vector<Field>& fields, TypeLibRecord& record) {
    bool hasLibid = false;
    for (const Field& field : fields) {
        const std::string_view key = field.key;
        const std::string& value = field.value;
        std::optional<std::string> problem;
        if (key == "libid") {
            if (FAILED(ComGuidFromString(value.c_str(), &record.libid)))
                return "its libid is not a GUID in braces";
            hasLibid = true;
        } else if (key == "version") {
            // "1.2" gives 1 and 2. "1.2.3" is refused because the second half, "2.3", is not a
            // number to its end.
            const size_t dot = value.find('.');
            if (dot == std::string::npos ||
                !parseNumber(std::string_view(value).substr(0, dot), record.majorVersion) ||
                !parseNumber(std::string_view(value).substr(dot + 1), record.minorVersion))
                return "its version is not of the form major.minor";
        } else if (key == "lcid") {
            if (!parseNumber(value, record.lcid))
                return "its lcid is not a 32-bit number";
        } else if (key == "name") {
            problem = checkText(field, COM_TEXT_CAPACITY);
            record.name = value;
        } else if (key == "help") {
            problem = checkText(field, COM_TEXT_CAPACITY);
            record.helpString = value;
        } else if (key == "module") {
            problem = checkText(field, PATH_MAX < COM_PATH_CAPACITY ? PATH_MAX : COM_PATH_CAPACITY);
            record.module = value;
        } else {
            record.otherFields.emplace_back(field.written);
        }
        if (problem)
            return problem;
    }
    if (!hasLibid)
        return "it has no libid";
    return std::nullopt;
}

} // namespace

// Groups the output as classes, type libraries and then the other lines, so a comment that stood
// between two entries moves behind them. Each line ends in a newline, which parse() insists on.
std::string serialise(const Contents& contents) {
    std::string out = std::string(header) + "\n";
    for (const ClassRecord& c : contents.classes) {
        out += "class\tclsid=" + guidText(c.clsid) + "\tprogid=" + escape(c.progId) +
               "\tmodule=" + escape(c.module) + "\tcontrol=" + ((c.flags & COM_CLASS_CONTROL) ? "1" : "0") +
               "\tcreatable=" + ((c.flags & COM_CLASS_CREATABLE) ? "1" : "0") +
               "\tmisc=" + hex32(c.miscStatus) + "\ttoolbox=" + std::to_string(c.toolboxBitmap) +
               "\tthreading=" + threadingName(c.threading);
        appendOthers(out, c.otherFields);
        out += "\n";
    }
    for (const TypeLibRecord& t : contents.typeLibs) {
        out += "typelib\tlibid=" + guidText(t.libid) + "\tversion=" + std::to_string(t.majorVersion) + "." +
               std::to_string(t.minorVersion) + "\tlcid=" + std::to_string(t.lcid) +
               "\tname=" + escape(t.name) + "\thelp=" + escape(t.helpString) + "\tmodule=" + escape(t.module);
        appendOthers(out, t.otherFields);
        out += "\n";
    }
    for (const std::string& line : contents.otherLines)
        out += line + "\n";
    return out;
}

// An empty text is valid and gives empty contents. Reading stops at the first bad line, with the
// entries before it already stored, so use contents only when nothing is returned.
std::optional<ParseError> parse(std::string_view text, Contents& contents) {
    contents = Contents{};
    std::vector<Field> fields;
    for (size_t number = 1; !text.empty(); ++number) {
        const size_t end = text.find('\n');
        // serialise() ends its last line with a newline too, so a missing one means that the tail
        // was lost, even if the rest would parse.
        if (end == std::string_view::npos)
            return ParseError{number, "the file ends in the middle of this line, so it was cut short"};
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // The header is dropped here because serialise() writes it anew; keeping it would add one
        // more copy with each rewrite.
        if (line.empty() || line == header)
            continue;
        if (line[0] == '#') {
            contents.otherLines.emplace_back(line);
            continue;
        }
        std::string_view kind;
        // Entries of an unknown kind go through this check as well, so they too must consist of
        // key=value fields to be kept.
        std::optional<std::string> problem = fieldsOf(line, kind, fields);
        if (!problem && kind == "class") {
            ClassRecord record;
            problem = readClass(fields, record);
            if (!problem)
                contents.classes.push_back(std::move(record));
        } else if (!problem && kind == "typelib") {
            TypeLibRecord record;
            problem = readTypeLib(fields, record);
            if (!problem)
                contents.typeLibs.push_back(std::move(record));
        } else if (!problem) {
            contents.otherLines.emplace_back(line); // a kind of a later version
        }
        if (problem)
            return ParseError{number, std::move(*problem)};
    }
    return std::nullopt;
}

} // namespace com::registry
