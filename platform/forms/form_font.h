#pragma once
// The font a form's controls are drawn in. The twips geometry of every window was laid out for the
// classic 8-point sans-serif interface font at 96 dpi, so the controls get 8 points of a sans-serif with
// the same widths where one is installed (falling back to the desktop's own interface font). Points
// follow the font dpi and the scale factor, and Qt scales the twips geometry by the same ratio, so the
// captions fit at every setting as they did at the one they were drawn for.

#include <QFont>

class QWidget;

namespace platform {

constexpr int formFontPointSize = 8;

QFont formFont();

// Gives `form` (and so every control on it that has no font of its own) the form font.
void useFormFont(QWidget* form);

} // namespace platform
