#pragma once
// A fixture for the editor's windows: a scripted responder for every modal, and the windows unloaded
// after each test so that the next one starts from nothing, as a new program would.

#include "app/editor/editor_window.h"
#include "app/editor/find_dialog.h"
#include "platform/bridge/twips.h"
#include "platform/forms/form_instance.h"
#include "platform/text/rich_text_box.h"
#include "platform/text/rich_text_view.h"
#include "support/scripted_responder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace editor_tests {

using EditorInstance = platform::FormInstance<vostrel::Form2>;
using FindInstance = platform::FormInstance<vostrel::Form3>;

class EditorTest : public ::testing::Test {
protected:
    void TearDown() override {
        FindInstance::unload();
        EditorInstance::unload();
    }

    static vostrel::Form2& openEditor() {
        vostrel::Form2& form = EditorInstance::show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        return form;
    }

    // A closed window is destroyed when control returns to the event loop, before the user's next
    // action; a test gives it that turn.
    static void letClosedWindowsGo() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QAction* item(const QWidget& form, const char* name) {
        auto* found = form.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QPushButton* button(const QWidget& form, const char* name) {
        auto* found = form.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A control as its window's table gives it: name, caption, place and size in twips, enabled state.
    struct PlacedControl {
        const char* name;
        const char* caption;
        QRect twips;
        bool enabled = true;
    };
    static void expectControls(const QWidget& form, std::initializer_list<PlacedControl> controls) {
        for (const PlacedControl& c : controls) {
            auto* widget = form.findChild<QWidget*>(QString::fromLatin1(c.name));
            ASSERT_NE(widget, nullptr) << c.name;
            EXPECT_EQ(widget->geometry(),
                      platform::twipsRect(c.twips.x(), c.twips.y(), c.twips.width(), c.twips.height()))
                << c.name;
            EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
            if (auto* b = qobject_cast<QPushButton*>(widget)) {
                EXPECT_EQ(b->text(), QString::fromLatin1(c.caption));
                EXPECT_EQ(b->accessibleName(), QString::fromLatin1(c.caption).remove(QLatin1Char('&')));
                EXPECT_FALSE(b->isDefault() || b->autoDefault()) << c.name;
            }
        }
    }

    // The enabled state of cut, copy, paste and find, as a short string ("----", "cCp-", ...), so that a
    // row of the enabling table reads as one value.
    static std::string editItems(const vostrel::Form2& form) {
        std::string state;
        state += item(form, "cut")->isEnabled() ? 'x' : '-';
        state += item(form, "copy")->isEnabled() ? 'c' : '-';
        state += item(form, "paste")->isEnabled() ? 'v' : '-';
        state += item(form, "find")->isEnabled() ? 'f' : '-';
        return state;
    }

    static platform::RichTextView* typingArea(const vostrel::Form2& form) { return form.rtb()->editor(); }

    static void select(const vostrel::Form2& form, int start, int length) {
        typingArea(form)->setSelection(start, start + length);
    }

    testing_support::ScriptedResponder responder;
};

} // namespace editor_tests
