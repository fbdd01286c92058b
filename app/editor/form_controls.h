#pragma once
// The editor windows' way of placing controls (see platform/forms/control_placement.h).

#include "platform/forms/control_placement.h"

#include <QPushButton>
#include <QString>

namespace vostrel {

// Controls without a caption of their own.
inline void placeControl(QWidget* control, const QString& name, int left, int top, int width, int height) {
    platform::placeControl(control, name, QString(), left, top, width, height);
}

// A command button; it is nobody's default button, so Enter and Escape press none.
inline QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                               int top, int width, int height) {
    auto* button =
        platform::placeControl(new QPushButton(caption, parent), name, caption, left, top, width, height);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace vostrel
