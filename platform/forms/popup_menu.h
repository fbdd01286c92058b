#pragma once
// Popup menus, as the forms run time shows them: at the mouse pointer, with the menu's left edge there and
// no item marked as default, also when the button that asks for it was pressed from the keyboard.
// Choosing an item triggers its action (its Click); dismissing the menu does nothing.
//
// A popup menu is a modal question to the user, so it goes through the responder seam first: the answer
// is the object name of the chosen item, or empty for a dismissed menu.

#include <QPoint>
#include <QString>
#include <QStringList>

class QMenu;

namespace platform {

struct PopupMenuRequest {
    using Answer = QString;
    QString menu;      // the menu's object name
    QStringList items; // the object names of its visible, enabled items, in order
    QPoint at;         // where it pops up, in global coordinates
};

void PopupMenu(QMenu& menu);

} // namespace platform
