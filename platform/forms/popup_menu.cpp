/*
 * Offers the menu's visible, enabled items to the responder and triggers the one it names; without
 * an answer, opens the menu at the pointer position read at the start.
 */
#include "platform/forms/popup_menu.h"

#include "platform/core/responder.h"
#include "platform/forms/accessibility.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace platform {

void PopupMenu(QMenu& menu) {
    PopupMenuRequest request{menu.objectName(), {}, QCursor::pos()};
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            request.items.append(action->objectName());
    }
    if (auto answer = askResponder(request)) {
        for (QAction* action : menu.actions()) {
            // A name that was not offered, like an empty one, matches nothing and counts as
            // dismissing the menu.
            if (!answer->isEmpty() && action->objectName() == *answer && request.items.contains(*answer)) {
                action->trigger();
                return;
            }
        }
        return;
    }
    menu.setDefaultAction(nullptr);
    prepareMenuForReader(menu);
    menu.exec(request.at);
}

} // namespace platform
