/*
 * Replaces the user with a scripted responder, which receives each PopupMenuRequest and answers
 * with the object name of an item; PopupMenu then triggers that action.
 */
#include "platform/forms/popup_menu.h"

#include "support/scripted_responder.h"

#include <QCursor>
#include <QMenu>

#include <gtest/gtest.h>

using namespace platform;

TEST(PopupMenu, AsksAtThePointerAndTriggersTheChosenItem) {
    QMenu menu;
    menu.setObjectName(QStringLiteral("ds"));
    QAction* file = menu.addAction(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("file"));
    QAction* folder = menu.addAction(QStringLiteral("Folder"));
    folder->setObjectName(QStringLiteral("folder"));
    QStringList triggered;
    QObject::connect(file, &QAction::triggered, [&] { triggered << QStringLiteral("file"); });
    QObject::connect(folder, &QAction::triggered, [&] { triggered << QStringLiteral("folder"); });

    testing_support::ScriptedResponder responder;
    // Answers are used up in order, one for each request: the first picks "folder", and the empty
    // one dismisses the menu without triggering anything.
    QStringList answers = {QStringLiteral("folder"), QString()};
    responder.on<PopupMenuRequest>([&](const PopupMenuRequest&) { return answers.takeFirst(); });
    QCursor::setPos(120, 80);

    PopupMenu(menu);
    PopupMenu(menu); // dismissed
    EXPECT_EQ(triggered, QStringList{QStringLiteral("folder")});

    const auto asked = responder.asked<PopupMenuRequest>();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].menu, QStringLiteral("ds"));
    // Items are reported by object name and in menu order, not by their visible text such as
    // "File".
    EXPECT_EQ(asked[0].items, (QStringList{QStringLiteral("file"), QStringLiteral("folder")}));
    EXPECT_EQ(asked[0].at, QCursor::pos());
}
