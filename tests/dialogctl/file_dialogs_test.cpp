// ShowOpen and ShowSave through the dispatch interface, with a table of system dialog functions that
// records the record exactly as the control passed it and answers it.

#include "control_fixture.h"

#include "support/scripted_responder.h"
#include "support/temp_dir.h"

#include "platform/com/collection.h"
#include "platform/com/com.h"
#include "platform/com/cpp/values.h"
#include "platform/core/path_codec.h"
#include "platform/dialogs/message_box.h"
#include "platform/sysdlg/file_dialog_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace pendlow;

namespace {

// What the function saw, with the text members read as their bytes.
struct Seen {
    bool open = false;
    // The pointers in this copy may be stale once the Show method has returned, so tests compare
    // them only with null and read the text from the members below.
    OPENFILENAMEA record{};
    std::optional<std::string> filter, file, fileTitle, initialDir, title;
};

// Takes the length from the caller and does not stop at a NUL, so the padding of a buffer can be
// checked as well. A null pointer stays distinct from an empty text.
std::optional<std::string> bytes(const char* text, std::size_t length) {
    return text ? std::optional<std::string>(std::string(text, length)) : std::nullopt;
}

// The filter list up to and with its terminating pair of NULs.
std::optional<std::string> filterBytes(const char* list) {
    if (!list)
        return std::nullopt;
    // A single NUL only separates entries. For the bytes a, NUL, b, NUL, NUL the scan stops at
    // index 3, where two NULs meet, and 5 bytes are returned. An empty list gives just its two
    // NULs.
    std::size_t n = 0;
    while (list[n] || list[n + 1])
        ++n;
    return std::string(list, n + 2);
}

// An answer: the bytes written at lpstrFile and the result; nullopt writes nothing and returns 0.
using Answer = std::function<std::optional<std::string>(const OPENFILENAMEA&)>;

// The system dialog table holds plain function pointers, which can carry no state, so the
// recording and the answer live here. SetUp resets both between tests.
std::vector<Seen> seen;
Answer answer;

// Everything is copied before the answer is written, because the answer goes into the same
// lpstrFile buffer that held the default name.
BOOL respond(LPOPENFILENAMEA r, bool open) {
    Seen s;
    s.open = open;
    s.record = *r;
    s.filter = filterBytes(r->lpstrFilter);
    s.file = bytes(r->lpstrFile, r->nMaxFile);
    s.fileTitle = bytes(r->lpstrFileTitle, r->nMaxFileTitle);
    s.initialDir = bytes(r->lpstrInitialDir, r->lpstrInitialDir ? std::strlen(r->lpstrInitialDir) + 1 : 0);
    s.title = bytes(r->lpstrTitle, r->lpstrTitle ? std::strlen(r->lpstrTitle) + 1 : 0);
    seen.push_back(s);
    // A test that sets no answer gets a cancelled dialog, which is enough when only the record
    // matters.
    const std::optional<std::string> written = answer ? answer(*r) : std::nullopt;
    if (!written)
        return 0;
    std::memcpy(r->lpstrFile, written->data(), written->size());
    r->nFilterIndex = 3; // the filter the user ended on, which the control must not keep
    return 1;
}

BOOL open(LPOPENFILENAMEA r) {
    return respond(r, true);
}
BOOL save(LPOPENFILENAMEA r) {
    return respond(r, false);
}
// The collection counts from 1. A null pointer, as before the first confirmed dialog, gives an
// empty list, so tests can compare without a check of their own.
std::vector<std::u16string> items(IDispatch* collection) {
    std::vector<std::u16string> out;
    if (!collection)
        return out;
    com::Variant count;
    EXPECT_EQ(ComDispatchGet(collection, COM_DISPID_COLLECTION_COUNT, count.put(), nullptr), S_OK);
    for (LONG i = 1; i <= count.get().lVal; ++i) {
        com::Variant index = com::Variant::fromI4(i), item;
        EXPECT_EQ(
            ComDispatchCall(collection, COM_DISPID_COLLECTION_ITEM, &index.get(), 1, item.put(), nullptr),
            S_OK);
        out.emplace_back(item.get().bstrVal, SysStringLen(item.get().bstrVal));
    }
    return out;
}

using Items = std::vector<std::u16string>;

// The control placed and reached as a host reaches it, with the two file dialog functions recording
// and answering.
class FileDialogs : public testing_support::ControlFixture {
protected:
    // The base class has already installed the address of the table, so filling it afterwards
    // relies on that address being kept and not a copy. Entries other than these two stay null, so
    // tests in this class can show only the file dialogs.
    void SetUp() override {
        ControlFixture::SetUp();
        seen.clear();
        answer = nullptr;
        table.getOpenFileName = open;
        table.getSaveFileName = save;
    }

    void putText(DISPID id, std::u16string_view text) { put(id, com::Variant::fromString(text)); }
    // The outcome of a Show method; a confirmed or quietly cancelled one returns Empty.
    testing_support::Outcome shown(DISPID id) {
        testing_support::Outcome out = show(id);
        if (SUCCEEDED(out.hr)) {
            EXPECT_EQ(out.result.type(), VT_EMPTY);
        }
        return out;
    }
    Items names() { return items(get(DISPID_UserControl1_cFileName).get().pdispVal); }
    Items titles() { return items(get(DISPID_UserControl1_cFileTitle).get().pdispVal); }
};

// The added NUL becomes part of the string's size, so it is written into the buffer or compared
// along with the text.
std::string withNul(std::string_view text) {
    return std::string(text) + '\0';
}

} // namespace

TEST_F(FileDialogs, TheRecordHoldsEveryFieldAsTheMethodAndItsSwitchesAsk) {
    struct Case {
        DISPID method;
        bool multiSelect;
        bool open;
        DWORD flags;
        std::string file;
        std::string fileTitle;
    };
    // Both sizes include the closing NUL: 5 + 256 = 261 bytes for a single choice and 5 + 9994 + 1
    // = 10000 for a multiple one, which is padded with spaces instead of NULs. MultiSelect also
    // adds 0x80200 to the flags of ShowOpen, 0x1804 becoming 0x81A04. The last row sets it for
    // ShowSave, where it changes neither the buffers nor their padding.
    const Case cases[] = {
        {DISPID_UserControl1_ShowOpen, false, true, 0x1804, "a.txt" + std::string(256, '\0'),
         std::string(261, '\0')},
        {DISPID_UserControl1_ShowOpen, true, true, 0x81A04, "a.txt" + std::string(9994, ' ') + '\0',
         std::string(9999, ' ') + '\0'},
        {DISPID_UserControl1_ShowSave, true, false, 0x806, "a.txt" + std::string(256, '\0'),
         std::string(261, '\0')},
    };
    putText(DISPID_UserControl1_Filter, u"Text Files Only | *.txt|");
    putText(DISPID_UserControl1_DialogTitle, u"Vosterl");
    putText(DISPID_UserControl1_InitialDir, u"/home/docs");
    putText(DISPID_UserControl1_DefaultFilename, u"a.txt");
    put(DISPID_UserControl1_FilterIndex, com::Variant::fromI2(-2));
    answer = [](const OPENFILENAMEA&) { return withNul("/home/docs/b.txt"); };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileTitle.size());
        // Without this, seen[0] would still be the record of the previous case.
        seen.clear();
        put(DISPID_UserControl1_MultiSelect, com::Variant::fromBool(c.multiSelect));
        ASSERT_EQ(shown(c.method).hr, S_OK);
        ASSERT_EQ(seen.size(), 1u);
        const Seen& s = seen[0];
        const OPENFILENAMEA& r = s.record;
        EXPECT_EQ(s.open, c.open);
        EXPECT_EQ(r.lStructSize, sizeof(OPENFILENAMEA));
        EXPECT_EQ(r.hwndOwner, testing_support::siteWindow);
        EXPECT_EQ(r.hInstance, nullptr);
        // Each bar becomes a NUL and the spaces around it are kept. The 24 characters of the
        // property, closing bar included, and one more NUL make 25 bytes. The length is given
        // because the literal holds NULs.
        EXPECT_EQ(s.filter, std::string("Text Files Only \0 *.txt\0\0", 25));
        EXPECT_EQ(r.lpstrCustomFilter, nullptr);
        EXPECT_EQ(r.nMaxCustFilter, 0u);
        // The 16-bit -2 is widened with its sign before it is stored in the unsigned field.
        EXPECT_EQ(r.nFilterIndex, 0xFFFFFFFEu); // sign-extended
        EXPECT_EQ(s.file, c.file);
        EXPECT_EQ(r.nMaxFile, c.file.size());
        EXPECT_EQ(s.fileTitle, c.fileTitle);
        EXPECT_EQ(r.nMaxFileTitle, c.fileTitle.size());
        EXPECT_EQ(s.initialDir, withNul("/home/docs"));
        EXPECT_EQ(s.title, withNul("Vosterl"));
        EXPECT_EQ(r.Flags, c.flags);
        EXPECT_EQ(r.nFileOffset, 0);
        EXPECT_EQ(r.nFileExtension, 0);
        EXPECT_EQ(r.lpstrDefExt, nullptr);
        EXPECT_EQ(r.lCustData, 0);
        EXPECT_EQ(r.lpfnHook, nullptr);
        EXPECT_EQ(r.lpTemplateName, nullptr);

        // Nothing of the answer goes back into the properties.
        EXPECT_EQ(get(DISPID_UserControl1_FilterIndex).get().iVal, -2);
        const com::Variant name = get(DISPID_UserControl1_DefaultFilename);
        EXPECT_EQ(std::u16string_view(name.get().bstrVal), u"a.txt");
        EXPECT_EQ(std::u16string_view(get(DISPID_UserControl1_Filter).get().bstrVal),
                  u"Text Files Only | *.txt|");
        EXPECT_EQ(names(), Items{u"/home/docs/b.txt"});
        EXPECT_EQ(titles(), Items{u"b.txt"});
    }
}

TEST_F(FileDialogs, AnEmptyFilterIsAnEmptyListAndAnUnplacedControlHasNoOwner) {
    // Undoes the placing done by SetUp, so the control has no site to ask for a window. With no
    // answer set the dialog is cancelled, which still returns S_OK while CancelError is off.
    object->SetSite(nullptr);
    ASSERT_EQ(shown(DISPID_UserControl1_ShowOpen).hr, S_OK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].filter, std::string(2, '\0'));
    EXPECT_EQ(seen[0].record.hwndOwner, HWND(0));
    // An unset folder goes over as an empty text and not as a null pointer.
    EXPECT_EQ(seen[0].initialDir, std::string(1, '\0'));
}

TEST_F(FileDialogs, TheAnswerFillsBothCollections) {
    struct Case {
        const char* what;
        bool multiSelect;
        std::string written;
        Items names;
        Items titles;
    };
    // A single path is split at its last slash for the title. In a multiple choice the first entry
    // is the folder and each name after it is joined to it, so "/docs" and "a.txt" give
    // "/docs/a.txt", while the root gets no second slash. One file picked in a multiple choice
    // arrives as a whole path. Bytes that are not UTF-8 become 0xDC00 plus the byte, so 0xFF is
    // 0xDCFF. Explicit lengths keep the NULs inside the literals.
    const Case cases[] = {
        {"one file", false, withNul("/docs/a.txt"), {u"/docs/a.txt"}, {u"a.txt"}},
        {"several",
         true,
         std::string("/docs\0a.txt\0b.txt\0\0", 19),
         {u"/docs/a.txt", u"/docs/b.txt"},
         {u"a.txt", u"b.txt"}},
        {"several in the root",
         true,
         std::string("/\0a.txt\0b.txt\0\0", 15),
         {u"/a.txt", u"/b.txt"},
         {u"a.txt", u"b.txt"}},
        {"one of a multiple choice", true, std::string("/docs/a.txt\0\0", 13), {u"/docs/a.txt"}, {u"a.txt"}},
        {"no folder in the path", false, withNul("a.txt"), {u"a.txt"}, {u"a.txt"}},
        {"a name that is not UTF-8",
         false,
         withNul("/docs/\xFF\xFE.txt"),
         {u"/docs/\xDCFF\xDCFE.txt"},
         {u"\xDCFF\xDCFE.txt"}},
        {"a name in another script",
         true,
         std::string("/d\0\xC3\xA9t\xC3\xA9\0\xE2\x82\xAC\0\0", 14),
         {u"/d/\u00E9t\u00E9", u"/d/\u20AC"},
         {u"\u00E9t\u00E9", u"\u20AC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(DISPID_UserControl1_MultiSelect, com::Variant::fromBool(c.multiSelect));
        // The lambda borrows the current case, so it is good for this round only; the next round
        // replaces it before another dialog is shown.
        answer = [&](const OPENFILENAMEA&) { return c.written; };
        ASSERT_EQ(shown(DISPID_UserControl1_ShowOpen).hr, S_OK);
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(titles(), c.titles);
    }
}

TEST_F(FileDialogs, ANameThatIsNotUtf8GoesToTheDialogWithItsBytes) {
    putText(DISPID_UserControl1_DefaultFilename, u"\xDCFF.txt");
    putText(DISPID_UserControl1_InitialDir, u"/d\xDC80");
    ASSERT_EQ(shown(DISPID_UserControl1_ShowSave).hr, S_OK);
    ASSERT_EQ(seen.size(), 1u);
    // The reverse of the mapping for chosen names: 0xDCFF goes out as the single byte 0xFF, and
    // 0xDC80 in the folder as 0x80. The six bytes are that one, ".txt" and the NUL.
    EXPECT_EQ(seen[0].file->substr(0, 6), std::string("\xFF.txt\0", 6));
    EXPECT_EQ(seen[0].initialDir, withNul("/d\x80"));
}

TEST_F(FileDialogs, ASecondChoiceReplacesTheCollectionsAndAnEarlierReferenceKeepsTheFirst) {
    answer = [](const OPENFILENAMEA&) { return withNul("/docs/first.txt"); };
    ASSERT_EQ(shown(DISPID_UserControl1_ShowOpen).hr, S_OK);
    // The variant holds a reference, so the first collection stays alive and its address cannot be
    // reused. That makes the pointer comparison below a sound proof that a new object was made.
    com::Variant first = get(DISPID_UserControl1_cFileName);

    answer = [](const OPENFILENAMEA&) { return withNul("/docs/second.txt"); };
    ASSERT_EQ(shown(DISPID_UserControl1_ShowSave).hr, S_OK);
    EXPECT_NE(get(DISPID_UserControl1_cFileName).get().pdispVal, first.get().pdispVal);
    EXPECT_EQ(names(), Items{u"/docs/second.txt"});
    EXPECT_EQ(titles(), Items{u"second.txt"});
    EXPECT_EQ(items(first.get().pdispVal), Items{u"/docs/first.txt"});
}

TEST_F(FileDialogs, ACancelledOrFailedDialogLeavesTheCollectionsAndFollowsCancelError) {
    answer = [](const OPENFILENAMEA&) { return withNul("/docs/kept.txt"); };
    ASSERT_EQ(shown(DISPID_UserControl1_ShowOpen).hr, S_OK);
    // Kept for its identity: the checks below want the very same collection back, not a new one
    // with equal contents.
    const com::Variant kept = get(DISPID_UserControl1_cFileName);

    struct Case {
        const char* what;
        bool multiSelect;
        Answer answer;
    };
    const Case cases[] = {
        {"cancelled", false, [](const OPENFILENAMEA&) { return std::nullopt; }},
        // Confirmed, but the buffer has no end: the spaces of the padding follow the one NUL.
        {"no pair of NULs", true, [](const OPENFILENAMEA&) { return withNul("/docs/other.txt"); }},
        {"no NUL at all", false, [](const OPENFILENAMEA& r) { return std::string(3 * r.nMaxFile, 'x'); }},
    };
    // A confirmed answer whose end cannot be found is reported just as a cancel is. Each case runs
    // twice, first with CancelError off, which stays silent, then with it on, which raises 32755.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(DISPID_UserControl1_MultiSelect, com::Variant::fromBool(c.multiSelect));
        answer = c.answer;
        put(DISPID_UserControl1_CancelError, com::Variant::fromBool(false));
        EXPECT_EQ(shown(DISPID_UserControl1_ShowOpen).hr, S_OK);

        put(DISPID_UserControl1_CancelError, com::Variant::fromBool(true));
        const testing_support::Outcome cancelled = shown(DISPID_UserControl1_ShowOpen);
        // Through Invoke the failure itself is always DISP_E_EXCEPTION, and the control's own
        // number and text come in the exception record that show() unpacks.
        EXPECT_EQ(cancelled.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(cancelled.number, 32755);
        EXPECT_EQ(cancelled.description, u"Cancel was selected.");

        EXPECT_EQ(get(DISPID_UserControl1_cFileName).get().pdispVal, kept.get().pdispVal);
        EXPECT_EQ(names(), Items{u"/docs/kept.txt"});
        EXPECT_EQ(titles(), Items{u"kept.txt"});
    }
}

TEST_F(FileDialogs, ADefaultNameThatDoesNotFitFailsWithError5BeforeAnyDialog) {
    struct Case {
        DISPID method;
        bool multiSelect;
        std::size_t fits;
    };
    // The limits are one less than the buffer sizes of 261 and 10000, which leaves room for the
    // closing NUL. ShowSave keeps the smaller limit even with MultiSelect on.
    const Case cases[] = {
        {DISPID_UserControl1_ShowOpen, false, 260},
        {DISPID_UserControl1_ShowOpen, true, 9999},
        {DISPID_UserControl1_ShowSave, true, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fits);
        put(DISPID_UserControl1_MultiSelect, com::Variant::fromBool(c.multiSelect));
        seen.clear();
        putText(DISPID_UserControl1_DefaultFilename, std::u16string(c.fits + 1, u'n'));
        const testing_support::Outcome refused = shown(c.method);
        EXPECT_EQ(refused.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(refused.number, 5);
        // The length is checked before the system function is called, so nothing was recorded. The
        // error is raised even though CancelError was not turned on.
        EXPECT_TRUE(seen.empty());
        // Still null in later rounds too, because the names that fit are answered with a cancel,
        // and that fills no collection.
        EXPECT_EQ(get(DISPID_UserControl1_cFileName).get().pdispVal, nullptr);

        putText(DISPID_UserControl1_DefaultFilename, std::u16string(c.fits, u'n'));
        EXPECT_EQ(shown(c.method).hr, S_OK);
        ASSERT_EQ(seen.size(), 1u);
        // At the exact limit the whole name is there and the NUL takes the last byte of the
        // buffer.
        EXPECT_EQ(seen[0].file->substr(0, c.fits + 1), std::string(c.fits, 'n') + '\0');
    }
}

// Through the platform's own dialog functions, answered at the seam as a user answers the dialog.
TEST(FileDialogsOnThePlatform, ATooLongChoiceIsRefusedInTheDialogAndANameThatIsNotUtf8RoundTrips) {
    testing_support::TempDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.bytes();
    const std::string odd = folder + "/\xFF\xFE.txt";
    // The name has 254 bytes, within the 255 that common file systems allow, while the slash and
    // the folder push the whole path past the 260 that fit, given a folder of 6 bytes or more.
    const std::string tooLong = folder + "/" + std::string(250, 'n') + ".txt";
    // Both files are created, so a missing file cannot be the reason for the refusal.
    for (const std::string& path : {odd, tooLong})
        ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600));

    testing_support::ScriptedResponder responder;
    // The first attempt picks the path that is too long and any later one the odd name, so the
    // call can succeed only if the dialog asks again after refusing.
    responder.on<platform::sysdlg::FileDialogRequest>(
        [&](const platform::sysdlg::FileDialogRequest& request) {
            EXPECT_EQ(request.record.nMaxFile, 261u);
            EXPECT_STREQ(request.record.lpstrTitle, "Vosterl");
            return platform::sysdlg::FileChoice{{request.attempt == 1 ? tooLong : odd}};
        });
    responder.always<platform::MessageBoxRequest>(platform::MsgBoxResult::Ok);

    // No site and no table of functions is installed here, so the call goes through to the
    // platform's dialog and its request reaches the responder.
    auto object = com::make<UserControlObject>();
    object->InitProperties();
    auto* control = reinterpret_cast<IDispatch*>(object->as<_UserControl1>());
    com::Variant title = com::Variant::fromString(u"Vosterl"), result;
    ASSERT_EQ(ComDispatchPut(control, DISPID_UserControl1_DialogTitle, &title.get(), nullptr), S_OK);
    ASSERT_EQ(ComDispatchCall(control, DISPID_UserControl1_ShowOpen, nullptr, 0, result.put(), nullptr),
              S_OK);

    const auto told = responder.asked<platform::MessageBoxRequest>();
    // One message and two requests mean that the refusal happened within a single ShowOpen,
    // without the control seeing it as a cancel.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].prompt.startsWith("The file name is too long."));
    EXPECT_EQ(responder.asked<platform::sysdlg::FileDialogRequest>().size(), 2u);

    com::Variant names;
    ASSERT_EQ(ComDispatchGet(control, DISPID_UserControl1_cFileName, names.put(), nullptr), S_OK);
    const Items chosen = items(names.get().pdispVal);
    ASSERT_EQ(chosen.size(), 1u);
    // Turning the text back into bytes must give the path that was created, 0xFF and 0xFE
    // included, or a host could not open the file it was told about.
    EXPECT_EQ(platform::pathBytesFromText(chosen[0]), odd);
}
