#pragma once
// What the forms tell assistive technology beyond Qt's defaults:
// - a form's role: a plain widget window reads as a client area, so the main window says it is a window
//   and the find window that it is a dialog;
// - popup menus of a form appear among its children while they are open (Qt leaves popups out of the
//   tree), with their items;
// - a control with nothing to tell (a control's empty surface) can be kept out of the tree;
// - a drive list reads by its name, with the chosen drive as its value and its text, open or closed;
//   it is not labelled by the label it is the buddy of, since a reader speaks a control's label in
//   place of its name and the name says more ("From: drive" rather than "From:");
// - the folder and file lists are lists of items that report the list's enabled state, so the entries
//   of a disabled list read as disabled; landing on a list moves the reader on to its current entry;
// - a popup menu opens with its first item current while assistive technology listens, so that its
//   opening is heard (a reader hears nothing of a menu until one of its items takes the focus);
// - F10 opens a window's menu bar, as on the rest of the desktop.
// The interfaces are made when assistive technology first asks, so each call here must come before the
// control's first accessibility event: at the top of the form's constructor.

#include <QAccessible>

class QAbstractItemView;
class QMenu;
class QMenuBar;
class QWidget;

namespace platform {

void setAccessibleRole(QWidget* form, QAccessible::Role role);
void hideFromAccessibility(QWidget* control);

// From a list's focus-in: tells assistive technology that the focus is on the list's current entry,
// once the toolkit has told it of the list itself.
void announceCurrentEntry(QAbstractItemView* list);
// Just before a popup menu opens.
void prepareMenuForReader(QMenu& menu);
// F10 in `window` (or any of its children) opens the bar's first menu.
void openMenuBarWithF10(QWidget* window, QMenuBar* bar);

// Installs the interface factory of the forms; the calls above and the lists do it themselves.
void installFormAccessibility();

} // namespace platform
