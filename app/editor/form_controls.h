#pragma once
// Small helpers the editor's windows share for placing their controls: a control carries its name as
// object name and its caption as accessible name, and stands where its twips put it.

#include "platform/core/twips.h"

#include <QPushButton>
#include <QString>

namespace vostrel {

// Captions carry their access keys ("&Find"); what a screen reader should say is the caption as shown,
// without the marker ("&&" stands for one "&").
inline QString shownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i == caption.size())
            break;
        shown.append(caption[i]);
    }
    return shown;
}

inline void placeControl(QWidget* control, const QString& name, int left, int top, int width, int height) {
    control->setObjectName(name);
    control->setGeometry(platform::twipsRect(left, top, width, height));
}

// A command button; it is nobody's default button, so Enter and Escape press none.
inline QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                               int top, int width, int height) {
    auto* button = new QPushButton(caption, parent);
    placeControl(button, name, left, top, width, height);
    button->setAccessibleName(shownCaption(caption));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace vostrel
