/*
 * Runs the open and save dialogs from the control's properties and turns the answer into two
 * collections. The properties become a wide-character record, which is copied to single-byte text
 * for the system call and read back afterwards; the returned file buffer is then split into full
 * paths and bare names. The control's fields change only at the very end, once the dialog has
 * confirmed and both collections are complete. Cancelling, a failed dialog or a run-time error
 * therefore leaves the earlier collections in place.
 */
#include "dialogctl/file_dialogs.h"

#include "platform/com/collection.h"
#include "platform/com/cpp/interfaces.h"

#include <array>

namespace pendlow {

namespace {

constexpr std::int32_t invalidArgumentNumber = 5;
// Both lengths count the closing NUL, so a default name may take up one character less.
constexpr std::size_t multipleLength = 10000;
constexpr std::size_t singleLength = 261;
constexpr char16_t separator = u'/';

RuntimeError invalidArgument() {
    return raisedError(invalidArgumentNumber, u"Invalid procedure call or argument");
}

struct Buffers {
    String file;
    String title;
};

// The file and title buffers: the default name padded to the buffer's length less one, then a NUL.
// Spaces pad the multiple form, NULs the single form.
std::optional<Buffers> buffers(const String& defaultName, bool multiple) {
    const std::size_t length = multiple ? multipleLength : singleLength;
    const char16_t padding = multiple ? u' ' : u'\0';
    // Must come before the padding is computed: the subtraction below is unsigned and would wrap
    // round to a huge count for a longer name.
    if (defaultName.size() > length - 1)
        return std::nullopt;
    Buffers out;
    // With the name "a.txt" in the single form this is 5 characters, 255 padding NULs and the
    // closing NUL, 261 in all.
    out.file = defaultName + String(length - 1 - defaultName.size(), padding) + u'\0';
    out.title = String(length - 1, padding) + u'\0';
    return out;
}

Fallible<com::Ptr<ICollection>> newCollection() {
    com::Ptr<ICollection> collection;
    if (const HRESULT hr = ComCreateCollection(collection.put()); FAILED(hr))
        return failedCall(hr);
    return collection;
}

// Passes the length explicitly, because a view doesn't promise a NUL after its last character.
Failure add(ICollection* collection, std::u16string_view text) {
    if (const HRESULT hr = ComCollectionAddString(collection, text.data(), UINT(text.size())); FAILED(hr))
        return failedCall(hr);
    return {};
}

} // namespace

String& ConvertFilter(String& text) {
    // The length stays the same: "Text|*.txt" becomes "Text", a NUL and "*.txt".
    for (char16_t& c : text) {
        if (c == u'|')
            c = u'\0';
    }
    return text;
}

Fallible<FileDialogRecord> fileDialogRecord(const UserControlFields& fields, FileDialogKind kind,
                                            HWND owner) {
    // MultiSelect counts only for opening; a save always uses the single form, whatever the
    // property says.
    const bool multiple = kind == FileDialogKind::Open && fields.MultiSelect != False;
    const std::optional<Buffers> made = buffers(fields.DefaultFilename, multiple);
    if (!made)
        return invalidArgument();

    FileDialogRecord record;
    record.Flags = kind == FileDialogKind::Save ? saveFlags : multiple ? openFlagsMultiple : openFlagsSingle;
    record.hwndOwner = owner;
    String filter = fields.Filter; // ConvertFilter rewrites its argument; the property keeps its bars
    // The added NUL is part of the string itself, so it is counted in its length like the NULs
    // that replaced the bars.
    record.lpstrFilter = ConvertFilter(filter) + u'\0';
    record.lpstrInitialDir = fields.InitialDir + u'\0';
    record.lpstrTitle = fields.DialogTitle + u'\0';
    // The index is widened with its sign, so -1 arrives as 0xFFFFFFFF.
    record.nFilterIndex = DWORD(std::int32_t(fields.FilterIndex));
    // The sizes are read before the strings are moved into the record, since a moved-from string
    // no longer has a dependable length.
    record.nMaxFile = DWORD(made->file.size());
    record.nMaxFileTitle = DWORD(made->title.size());
    record.lpstrFile = std::move(made->file);
    record.lpstrFileTitle = std::move(made->title);
    return record;
}

namespace {

// The members that are not text, which the wide record and its single-byte copy name alike.
template <class From, class To> void copyPlainMembers(const From& from, To& to) {
    to.lStructSize = from.lStructSize;
    to.hwndOwner = from.hwndOwner;
    to.hInstance = from.hInstance;
    to.nMaxCustFilter = from.nMaxCustFilter;
    to.nFilterIndex = from.nFilterIndex;
    to.nMaxFile = from.nMaxFile;
    to.nMaxFileTitle = from.nMaxFileTitle;
    to.Flags = from.Flags;
    to.nFileOffset = from.nFileOffset;
    to.nFileExtension = from.nFileExtension;
    to.lCustData = from.lCustData;
    to.lpfnHook = from.lpfnHook;
}

} // namespace

BOOL callFileDialog(BOOL (*function)(LPOPENFILENAMEA), FileDialogRecord& record) {
    // These own the single-byte buffers that the record below points into, so they must outlive
    // the call and the copying back.
    SingleByteText filter(record.lpstrFilter), customFilter(record.lpstrCustomFilter), file(record.lpstrFile),
        fileTitle(record.lpstrFileTitle), initialDir(record.lpstrInitialDir), title(record.lpstrTitle),
        defExt(record.lpstrDefExt), templateName(record.lpTemplateName);
    OPENFILENAMEA copy{};
    copyPlainMembers(record, copy);
    copy.lpstrFilter = filter.data();
    copy.lpstrCustomFilter = customFilter.data();
    copy.lpstrFile = file.data();
    copy.lpstrFileTitle = fileTitle.data();
    copy.lpstrInitialDir = initialDir.data();
    copy.lpstrTitle = title.data();
    copy.lpstrDefExt = defExt.data();
    copy.lpTemplateName = templateName.data();

    const BOOL result = function(&copy);

    // Every member comes back; the text members from the copies at their full length, whatever the
    // function did to the pointers.
    copyPlainMembers(copy, record);
    record.lpstrFilter = filter.copyBack();
    record.lpstrCustomFilter = customFilter.copyBack();
    record.lpstrFile = file.copyBack();
    record.lpstrFileTitle = fileTitle.copyBack();
    record.lpstrInitialDir = initialDir.copyBack();
    record.lpstrTitle = title.copyBack();
    record.lpstrDefExt = defExt.copyBack();
    record.lpTemplateName = templateName.copyBack();
    return result;
}

// Tells the two forms apart by a NUL before the end: none means a single full path, one or more
// means a folder followed by names.
Fallible<std::optional<FileCollections>> ParseFileResult(const String& buffer) {
    // The length 2 is given explicitly, as the literal would otherwise be read as an empty string.
    // For "/d", NUL, "a", NUL, "b", NUL, NUL the end is 6.
    const std::size_t end = buffer.find(std::u16string_view(u"\0\0", 2));
    if (end == String::npos)
        return std::optional<FileCollections>();
    const std::u16string_view head = std::u16string_view(buffer).substr(0, end);

    com::Ptr<ICollection> names = TRY(newCollection());
    com::Ptr<ICollection> titles = TRY(newCollection());
    // Borrowed pointers; names and titles keep the ownership, so an early return through TRY_VOID
    // releases both collections.
    ICollection* paths = names.get();
    ICollection* bare = titles.get();

    const std::size_t firstNul = head.find(u'\0');
    if (firstNul == std::u16string_view::npos) {
        // "/home/a.txt" gives the title "a.txt"; a path without a separator is its own title.
        const std::size_t slash = head.rfind(separator);
        const std::u16string_view title = slash == std::u16string_view::npos ? head : head.substr(slash + 1);
        TRY_VOID(add(paths, head));
        TRY_VOID(add(bare, title));
    } else {
        const std::u16string_view dir = head.substr(0, firstNul);
        // Keeps a folder that already ends in a separator from getting a second one: "/" and "a"
        // give "/a", not "//a".
        const bool rooted = !dir.empty() && dir.back() == separator;
        // With "/d", NUL, "a", NUL, "b" the head has 6 characters. The names start at 3 and 5,
        // giving "/d/a" and "/d/b"; the next start would be 7, which ends the loop.
        for (std::size_t start = firstNul + 1; start <= head.size();) {
            std::size_t stop = head.find(u'\0', start);
            // The last name has no NUL after it inside the head, so it runs to the head's end.
            if (stop == std::u16string_view::npos)
                stop = head.size();
            const std::u16string_view name = head.substr(start, stop - start);
            String path(dir);
            if (!rooted)
                path += separator;
            path += name;
            // Path and name are added in the same pass, which keeps the two collections in step.
            TRY_VOID(add(paths, path));
            TRY_VOID(add(bare, name));
            start = stop + 1;
        }
    }
    return std::optional<FileCollections>(
        FileCollections{names.query<IDispatch>(), titles.query<IDispatch>()});
}

Fallible<ShowResult> showFileDialog(UserControlFields& fields, ControlHost* host, FileDialogKind kind) {
    Fallible<FileDialogRecord> record = fileDialogRecord(fields, kind, dialogOwner(host));
    // A default name that is too long ends here, before a dialog appears and whatever CancelError
    // says.
    if (!record.ok())
        return record.error();
    const auto& functions = systemDialogs();
    auto* function = kind == FileDialogKind::Open ? functions.getOpenFileName : functions.getSaveFileName;

    // Both are filled in by callDialog and read by the confirm step, which runShowMethod runs only
    // after a nonzero result.
    std::optional<RuntimeError> parseFailure;
    std::optional<FileCollections> chosen;
    auto callDialog = [&]() -> BOOL {
        if (!callFileDialog(function, record.value()))
            return 0;
        Fallible<std::optional<FileCollections>> parsed = ParseFileResult(*record.value().lpstrFile);
        if (!parsed.ok()) {
            parseFailure = parsed.error();
            // Nonzero although parsing failed, so that the confirm step runs and raises this
            // error. Zero would report it as a cancelled dialog.
            return 1;
        }
        // A buffer without its end is no answer: the dialog failed, and the collections stay.
        chosen = std::move(parsed.value());
        return chosen ? 1 : 0;
    };
    return runShowMethod(fields.CancelError, callDialog, [&]() -> Fallible<ShowResult> {
        if (parseFailure)
            return *parseFailure;
        // Replaced as a pair; a host's reference to the old ones keeps their contents.
        fields.cFileName = std::move(chosen->names);
        fields.cFileTitle = std::move(chosen->titles);
        return ShowResult{};
    });
}

} // namespace pendlow
