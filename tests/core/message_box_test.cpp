#include "platform/dialogs/message_box.h"

#include "support/scripted_responder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

namespace {

// What the real box showed, and how it answered the keys.
struct Shown {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool openAfterEscape = false;
};

// Once the box is the active modal widget: reads it, presses Escape, and, if the box is still open,
// presses Return. A watchdog ends a box that is still open after that, so that a fault fails the test
// instead of hanging it. Lives as long as one call of the box, so that it never answers another.
class EscapeThenReturn {
public:
    explicit EscapeThenReturn(Shown& shown) {
        m_poll.setInterval(10);
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_poll, &QTimer::timeout, [this, &shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_poll.stop();
            shown.caption = box->windowTitle();
            shown.icon = box->icon();
            shown.buttons = box->standardButtons();
            shown.defaultButton =
                box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            QTest::keyClick(box, Qt::Key_Escape);
            shown.openAfterEscape = box->isVisible();
            if (shown.openAfterEscape)
                QTest::keyClick(box, Qt::Key_Return);
            m_watchdog.callOnTimeout([left = QPointer<QMessageBox>(box)] {
                if (left)
                    left->done(-1);
            });
            m_watchdog.start(3000);
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
    QTimer m_watchdog;
};

} // namespace

TEST(MessageBox, TheRealBoxShowsEachStyleAndAnswersEscapeAsTheClassicBoxDoes) {
    using QMB = QMessageBox;
    using R = MsgBoxResult;
    const struct {
        int style;
        QMB::Icon icon;
        QMB::StandardButtons buttons;
        QMB::StandardButton defaultButton;
        bool escapeCloses;
        R answer; // to Escape when it closes the box, to Return (the default button) otherwise
    } rows[] = {
        {0, QMB::NoIcon, QMB::Ok, QMB::Ok, true, R::Ok},       // a folder copied
        {16, QMB::Critical, QMB::Ok, QMB::Ok, true, R::Ok},    // an operation failed
        {48, QMB::Warning, QMB::Ok, QMB::Ok, true, R::Ok},     // " No Text Found", a drive not ready
        {64, QMB::Information, QMB::Ok, QMB::Ok, true, R::Ok}, // success, "No Match Found"
        {4 + 48 + 256, QMB::Warning, QMB::Yes | QMB::No, QMB::No, false, R::No}, // replace the file?
        {3 + 32 + 512, QMB::Question, QMB::Yes | QMB::No | QMB::Cancel, QMB::Cancel, true, R::Cancel},
        {2 + 16, QMB::Critical, QMB::Abort | QMB::Retry | QMB::Ignore, QMB::Abort, false, R::Abort},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        Shown shown;
        EscapeThenReturn driver(shown);
        EXPECT_EQ(MsgBox(QStringLiteral("Prompt"), row.style), row.answer);
        EXPECT_EQ(shown.caption, QStringLiteral("Vostrel"));
        EXPECT_EQ(shown.icon, row.icon);
        EXPECT_EQ(shown.buttons, row.buttons);
        EXPECT_EQ(shown.defaultButton, row.defaultButton);
        EXPECT_EQ(shown.openAfterEscape, !row.escapeCloses);
    }
}
