#include "platform/dialogs/message_box.h"

#include "support/scripted_responder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::MessageBoxRequest;
using platform::MsgBox;
using platform::MsgBoxResult;

TEST(MessageBox, AsksTheResponderWithTheApplicationNameAsDefaultCaption) {
    testing_support::ScriptedResponder responder;
    responder.always<MessageBoxRequest>(MsgBoxResult::Yes);

    EXPECT_EQ(MsgBox(QStringLiteral("Sure?"), 4 + 32), MsgBoxResult::Yes);
    EXPECT_EQ(MsgBox(QStringLiteral(" No Text Found"), 48, QStringLiteral("Vosterl")), MsgBoxResult::Yes);

    const auto asked = responder.asked<MessageBoxRequest>();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("Sure?"));
    EXPECT_EQ(asked[0].style, 36);
    EXPECT_EQ(asked[0].title, QCoreApplication::applicationName());
    EXPECT_EQ(asked[1].title, QStringLiteral("Vosterl"));
}
