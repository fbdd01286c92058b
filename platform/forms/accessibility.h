#pragma once
// What the forms tell assistive technology beyond Qt's defaults:
// - a form's role: a plain widget window reads as a client area, so the main window says it is a window
//   and the find window that it is a dialog;
// - popup menus of a form appear among its children while they are open (Qt leaves popups out of the
//   tree), with their items;
// - a control with nothing to tell (a control's empty surface) can be kept out of the tree;
// - any number of controls can name a label as their labelled-by relation (a label's buddy is one);
// - a drive list, and any combo box asked to (readByName), reads by its name, with the chosen item as its
//   value;
// - the folder and file lists are lists of items that report the list's enabled state, so the entries
//   of a disabled list read as disabled.
// The interfaces are made when assistive technology first asks, so each call here must come before the
// control's first accessibility event: at the top of the form's constructor.

#include <QAccessible>

class QComboBox;
class QLabel;
class QWidget;

namespace platform {

void setAccessibleRole(QWidget* form, QAccessible::Role role);
void hideFromAccessibility(QWidget* control);
void setLabelledBy(QWidget* control, QLabel* label);
void readByName(QComboBox* box);

// Installs the interface factory of the forms; the calls above and the lists do it themselves.
void installFormAccessibility();

} // namespace platform
