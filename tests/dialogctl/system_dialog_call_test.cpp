// The pieces every Show method uses around its system call: the owner window and the single-byte copy
// of the record's text members.

#include "dialogctl/system_dialog_call.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pendlow;

namespace {

class WindowedHost final : public ControlHost {
public:
    HWND handle = 0;
    void propertyChanged(std::u16string_view) override {}
    Extent extent() override { return {}; }
    void requestExtent(Extent) override {}
    HWND window() override { return handle; }
};

} // namespace

TEST(SystemDialogCall, TheOwnerIsTheHostsWindowAtTheTimeOfAsking) {
    EXPECT_EQ(dialogOwner(nullptr), HWND(0));
    WindowedHost host;
    EXPECT_EQ(dialogOwner(&host), HWND(0));
    host.handle = 0x1234;
    EXPECT_EQ(dialogOwner(&host), HWND(0x1234));
}

TEST(SingleByteText, NoStringGoesAsNullAndComesBackAsNone) {
    SingleByteText none(std::nullopt);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.copyBack(), std::nullopt);
}

TEST(SingleByteText, UntouchedTextComesBackAtFullLengthWithItsNulsAndBadBytes) {
    // Interior NULs, padding, a character outside the BMP and two bytes that are not UTF-8.
    const String wide = String(u"a\0b \U0001F600 ", 7) + u'\xDCFF' + u'\xDC80' + String(5, u'\0');
    SingleByteText copy(wide);
    EXPECT_EQ(copy.capacity(), 3 * wide.size() + 1);
    EXPECT_EQ(std::memcmp(copy.data(), "a\0b \xF0\x9F\x98\x80 \xFF\x80", 12), 0);
    EXPECT_EQ(copy.copyBack(), wide);
}

TEST(SingleByteText, AnAnswerOfThreeByteCharactersThatFillsTheBufferFitsAndComesBackWhole) {
    const std::size_t length = 261;
    SingleByteText copy(String(length, u'\0'));
    // What a system function may write: 260 characters of three bytes each, then the terminator.
    std::string answer;
    for (std::size_t i = 0; i + 1 < length; ++i)
        answer += "\xE2\x82\xAC"; // U+20AC
    ASSERT_LE(answer.size() + 1, copy.capacity());
    std::memcpy(copy.data(), answer.c_str(), answer.size() + 1);

    EXPECT_EQ(copy.copyBack(), String(length - 1, u'\x20AC') + u'\0');
}

TEST(SingleByteText, AShortAnswerKeepsTheLeftoverPaddingAfterItsTerminator) {
    SingleByteText copy(String(10, u' '));
    std::memcpy(copy.data(), "x\0", 2);
    EXPECT_EQ(copy.copyBack(), String(u"x\0        ", 10));
}
