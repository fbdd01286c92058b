// The seven saved properties: keys, defaults and order of reading and writing, and a failed read that
// leaves nothing half-set.

#include "dialogctl/persisted_properties.h"
#include "dialogctl/user_control.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace pendlow;

namespace {

// A bag that records each call as "read|write <type> <key> default=<d>" and answers from `saved`.
class RecordingBag final : public PropertyBagAccess {
public:
    // Every call in the order it was made. The tests compare the whole list, so one check covers
    // keys, types, defaults and order together.
    std::vector<std::string> calls;
    // Answers both Boolean and Integer reads, since both go through number(). A key missing here
    // reads as the default the caller passed.
    std::map<std::u16string, std::int16_t> savedNumbers;
    std::map<std::u16string, String> savedTexts;
    std::u16string failingKey;

    // The call is recorded before the answer is worked out, so a read that fails still shows up in
    // `calls`.
    Fallible<Boolean> readBoolean(std::u16string_view key, Integer d) override {
        record("read bool", key, std::to_string(d));
        return number(key, d);
    }
    Fallible<Integer> readInteger(std::u16string_view key, Integer d) override {
        record("read int", key, std::to_string(d));
        return number(key, d);
    }
    Fallible<String> readString(std::u16string_view key, const String& d) override {
        record("read str", key, "\"" + narrow(d) + "\"");
        // The failing key is checked before the saved values, so a key that is both saved and
        // failing fails.
        if (key == failingKey)
            return raisedError(13, u"bad " + String(key));
        auto found = savedTexts.find(String(key));
        return found == savedTexts.end() ? d : found->second;
    }
    // The writers only record and always succeed. They put nothing into the saved maps, so a later
    // read from the same bag does not see what was written.
    Failure writeBoolean(std::u16string_view key, Boolean value, Integer d) override {
        record("write bool", key, std::to_string(d), std::to_string(value));
        return {};
    }
    Failure writeInteger(std::u16string_view key, Integer value, Integer d) override {
        record("write int", key, std::to_string(d), std::to_string(value));
        return {};
    }
    Failure writeString(std::u16string_view key, const String& value, const String& d) override {
        record("write str", key, "\"" + narrow(d) + "\"", narrow(value));
        return {};
    }

private:
    // Keeps one byte per UTF-16 unit, which is right only for ASCII. The keys and values the tests
    // write are ASCII.
    static std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }
    void record(const char* what, std::u16string_view key, const std::string& d,
                const std::string& value = {}) {
        // An empty value adds nothing after the default: writing an empty Filter gives `write str
        // Filter default=""`, while writing "All|*" gives `write str Filter default="" All|*`.
        calls.push_back(std::string(what) + " " + narrow(key) + " default=" + d +
                        (value.empty() ? "" : " " + value));
    }
    Fallible<std::int16_t> number(std::u16string_view key, std::int16_t d) {
        if (key == failingKey)
            return raisedError(13, u"bad " + String(key));
        auto found = savedNumbers.find(String(key));
        return found == savedNumbers.end() ? d : found->second;
    }
};

} // namespace

// Nothing is saved in the bag, so each answer is the default the control itself passed.
TEST(Persistence, ReadsTheSevenKeysInOrderWithTheirDefaults) {
    RecordingBag bag;
    UserControl1 control;
    ASSERT_TRUE(control.ReadProperties(bag).ok());
    const std::vector<std::string> expected = {
        "read bool CancelError default=0",   "read str DefaultFilename default=\"\"",
        "read str DialogTitle default=\"\"", "read str InitialDir default=\"\"",
        "read str Filter default=\"\"",      "read int FilterIndex default=1",
        "read bool MultiSelect default=0",
    };
    EXPECT_EQ(bag.calls, expected);
    // An empty bag gives the saved properties their defaults and leaves the font fields as born.
    EXPECT_EQ(control.fields().FilterIndex, 1);
    EXPECT_EQ(control.fields().CancelError, False);
    EXPECT_EQ(control.fields().FontName, u"");
    EXPECT_EQ(control.fields().FontSize, 0);
}

// CancelError and Filter differ from their defaults and the rest do not, yet seven writes are
// expected: a value equal to its default is still passed to the bag.
TEST(Persistence, WritesTheSameKeysInTheSameOrderWithCurrentValues) {
    UserControl1 control;
    control.InitProperties();
    control.let(&UserControlFields::Filter, String(u"All|*"), u"Filter");
    control.let(&UserControlFields::CancelError, True, u"CancelError");
    control.let(&UserControlFields::FontName, String(u"Serif"), u""); // not saved
    RecordingBag bag;
    ASSERT_TRUE(control.WriteProperties(bag).ok());
    // True is written as -1. The four lines that end right after the default, or in the case of
    // Filter would do so without its value, are the string writes.
    const std::vector<std::string> expected = {
        "write bool CancelError default=0 -1", "write str DefaultFilename default=\"\"",
        "write str DialogTitle default=\"\"",  "write str InitialDir default=\"\"",
        "write str Filter default=\"\" All|*", "write int FilterIndex default=1 1",
        "write bool MultiSelect default=0 0",
    };
    EXPECT_EQ(bag.calls, expected);
}

// The reads run CancelError, DefaultFilename, DialogTitle and so on. With FilterIndex failing,
// True for CancelError and "from the bag" for DialogTitle have already been read, so the control
// must hold them back until all seven reads have succeeded.
TEST(Persistence, AFailedReadAppliesNothing) {
    // Each key in turn fails; whatever was read before it must not reach the control.
    for (const char16_t* key :
         {u"CancelError", u"DefaultFilename", u"Filter", u"FilterIndex", u"MultiSelect"}) {
        SCOPED_TRACE(std::string(key, key + std::char_traits<char16_t>::length(key)));
        UserControl1 control;
        control.InitProperties();
        control.let(&UserControlFields::DialogTitle, String(u"kept"), u"");
        RecordingBag bag;
        bag.savedTexts[u"DialogTitle"] = u"from the bag";
        bag.savedNumbers[u"CancelError"] = True;
        bag.savedNumbers[u"MultiSelect"] = True;
        bag.failingKey = key;
        const Failure failure = control.ReadProperties(bag);
        ASSERT_FALSE(failure.ok());
        EXPECT_EQ(failure.error().description, u"bad " + String(key));
        // "kept" differs from both the saved text and the empty default, so this catches a control
        // that applied the bag's value as well as one that fell back to defaults.
        EXPECT_EQ(control.fields().DialogTitle, u"kept");
        EXPECT_EQ(control.fields().CancelError, False);
        EXPECT_EQ(control.fields().FilterIndex, 1);
    }
}
