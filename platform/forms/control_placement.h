#pragma once
// Placing a control on a form: it carries its name as object name and its caption as accessible name,
// and stands where its twips put it. The accessible name is the caption as shown, without the
// access-key marker and the spaces that pad it ("&Copy " reads "Copy"; "&&" stands for one "&"): a
// reader would speak and show the padding. A control without a caption is known by its name.

#include "platform/bridge/twips.h"

#include <QString>
#include <QWidget>

namespace platform {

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

template <class Control>
Control* placeControl(Control* control, const QString& name, const QString& caption, int left, int top,
                      int width, int height) {
    control->setObjectName(name);
    control->setAccessibleName(caption.isEmpty() ? name : shownCaption(caption).trimmed());
    control->setGeometry(twipsRect(left, top, width, height));
    return control;
}

} // namespace platform
