// What C++ throws inside a system dialog function never reaches its C caller: memory running out while a
// dialog is being answered is a failed dialog (zero).

#include "platform/core/responder.h"
#include "platform/sysdlg/commdlg.h"

#include <gtest/gtest.h>

#include <new>
#include <typeindex>

namespace {

// Runs out of memory whatever it is asked.
class ExhaustedResponder final : public platform::Responder {
public:
    bool respond(std::type_index, const void*, void*) override { throw std::bad_alloc(); }
};

class ThrownTest : public testing::Test {
protected:
    void SetUp() override { m_before = platform::installResponder(&m_exhausted); }
    void TearDown() override { platform::installResponder(m_before); }

private:
    ExhaustedResponder m_exhausted;
    platform::Responder* m_before = nullptr;
};

TEST_F(ThrownTest, EveryDialogFunctionReportsAFailedDialog) {
    char file[260] = {};
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.lpstrFile = file;
    open.nMaxFile = sizeof file;
    EXPECT_EQ(GetOpenFileNameA(&open), 0);
    EXPECT_EQ(GetSaveFileNameA(&open), 0);

    COLORREF custom[16] = {};
    CHOOSECOLORA color{};
    color.lStructSize = sizeof color;
    color.lpCustColors = custom;
    EXPECT_EQ(ChooseColorA(&color), 0);

    LOGFONTA font{};
    CHOOSEFONTA chooseFont{};
    chooseFont.lStructSize = sizeof chooseFont;
    chooseFont.lpLogFont = &font;
    EXPECT_EQ(ChooseFontA(&chooseFont), 0);
}

} // namespace
