/*
 * Attaches mouse-move and key-press handlers to Qt widgets and feeds them simulated input,
 * checking that moves arrive with no button held and keys arrive as character codes.
 */
#include "platform/forms/control_events.h"

#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform;

TEST(ControlEvents, MouseMoveIsRaisedOverButtonsAndListsWithoutAButtonPressed) {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    auto* list = new QListView(&window);
    list->setGeometry(0, 40, 100, 100);
    window.show();
    int buttonMoves = 0;
    int listMoves = 0;
    onMouseMove(button, [&] { ++buttonMoves; });
    onMouseMove(list, [&] { ++listMoves; });

    QTest::mouseMove(button, QPoint(5, 5));
    // A list view gets its mouse events on the viewport, so a handler attached to the list has to
    // hear those too.
    QTest::mouseMove(list->viewport(), QPoint(10, 10));
    QTest::mouseMove(list->viewport(), QPoint(20, 20));
    EXPECT_GE(buttonMoves, 1);
    EXPECT_GE(listMoves, 2);
}

TEST(ControlEvents, KeyPressCarriesTheCharacterCode) {
    QPushButton button(QStringLiteral("Go"));
    std::vector<int> keys;
    onKeyPress(&button, [&](int key) { keys.push_back(key); });
    QTest::keyClick(&button, Qt::Key_Escape);
    QTest::keyClick(&button, Qt::Key_A);
    QTest::keyClick(&button, Qt::Key_Left); // no character
    // Key_A without Shift gives 'a' (97), not the key's own code 65.
    EXPECT_EQ(keys, (std::vector<int>{27, 'a'}));
}
