#!/usr/bin/python3
"""Answers the desktop portal's GTK dialog over the accessibility bus, as a screen reader user would:
the dialog, its lists and buttons are found by role and name; rows are selected through the table's
selection, buttons pressed through their action. Places in the chooser's side bar take no selection
through the bridge, so the one that is needed is clicked at the extents the bridge gives for it.

    portal_dialog.py chooser [--filter NAME] [--place NAME] [--cancel] [FILE...]
        Prints "shown-filter=NAME" (the filter the dialog opened on), picks the filter, opens the place,
        selects the files (several: a multiple selection) and presses the default button (Open, Select
        or Save), or Cancel.
    portal_dialog.py print [--printer NAME] [--copies N] [--landscape] [--cancel]
        Chooses the printer, the number of copies and the orientation, and presses Print (or Cancel).
    Both take --shot FILE: a screenshot of the screen with the answer filled in, before it is given.

Every wait is bounded; a dialog or control that does not come fails with a message on stderr."""

import argparse
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

APP = "xdg-desktop-portal-gtk"


def fail(message):
    print("portal_dialog: " + message, file=sys.stderr)
    sys.exit(1)


def until(what, probe, seconds=20.0, detail=None):
    """The first true value of probe() within the time, else a failure naming what was awaited (and
    what detail() says of the state it was left in)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        # The bridge learns of new applications and changed trees from events: take them in.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        try:
            value = probe()
        except GLib.Error:
            value = None  # the tree changed under the walk: look again
        if value:
            return value
        time.sleep(0.1)
    fail("no " + what + " within %g s" % seconds + (" (there is: %s)" % detail() if detail else ""))


def children(node):
    """The children that are still there: one that went away during the walk is left out."""
    try:
        count = node.get_child_count()
    except GLib.Error:
        return []
    found = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            child = None
        if child:
            found.append(child)
    return found


def states(node):
    return node.get_state_set()


def showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def find(node, role, name=None, depth=0):
    """The first node under `node` (depth first) of that role and, when given, that name. Nodes that
    went away during the walk are passed over."""
    try:
        node_role = node.get_role_name()
        if node_role == role and (name is None or node.get_name() == name):
            return node
    except GLib.Error:
        return None
    if depth > 30 or node_role == "table":
        return None  # a table's rows are reached through its table interface
    for child in children(node):
        found = find(child, role, name, depth + 1)
        if found:
            return found
    return None


def dialog(role):
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()  # the list of applications as it is now, not as this process first saw it
    for app in children(desktop):
        try:
            if app.get_name() != APP:
                continue
            for window in children(app):
                if window.get_role_name() == role and showing(window):
                    return window
        except GLib.Error:
            continue
    return None


def windows():
    """What the backend shows, for a message when the dialog does not come."""
    shown = []
    for app in children(Atspi.get_desktop(0)):
        try:
            shown += ["%s: %s \"%s\"%s" % (app.get_name(), w.get_role_name(), w.get_name(),
                                           "" if showing(w) else " (hidden)") for w in children(app)]
        except GLib.Error:
            pass
    return "; ".join(shown) or "nothing"


def control(window, role, name=None):
    return until("%s \"%s\"" % (role, name or ""), lambda: find(window, role, name))


def press(window, name):
    button = control(window, "push button", name)
    until("enabled \"%s\"" % name, lambda: states(button).contains(Atspi.StateType.ENABLED), 10)
    Atspi.Action.do_action(button, 0)


def find_default(node, depth=0):
    """The dialog's default button (Open, Select or Save in a chooser, as its backend labels it)."""
    try:
        if node.get_role_name() == "push button" and states(node).contains(Atspi.StateType.IS_DEFAULT):
            return node
        if depth > 30 or node.get_role_name() == "table":
            return None
    except GLib.Error:
        return None
    for child in children(node):
        found = find_default(child, depth + 1)
        if found:
            return found
    return None


def accept(window):
    button = until("default button", lambda: find_default(window))
    until("enabled \"%s\"" % button.get_name(),
          lambda: states(button).contains(Atspi.StateType.ENABLED), 10)
    Atspi.Action.do_action(button, 0)


def click(node):
    box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True, timeout=10)


def row_names(table):
    """The text of each row's name cell (GTK's first column holds an icon and the name)."""
    names = []
    for row in range(Atspi.Table.get_n_rows(table)):
        texts = []
        for column in range(Atspi.Table.get_n_columns(table)):
            cell = Atspi.Table.get_accessible_at(table, row, column)
            if cell:
                texts += [cell.get_name()] + [c.get_name() for c in children(cell)]
        names.append([t for t in texts if t])
    return names


def select_rows(table, wanted, what):
    def rows():
        names = row_names(table)
        found = [next((r for r, texts in enumerate(names) if name in texts), None) for name in wanted]
        return found if None not in found else None

    found = until(what + " " + ", ".join(wanted), rows)
    for row in found:
        Atspi.Table.add_row_selection(table, row)
    for row in Atspi.Table.get_selected_rows(table):  # the row under the cursor starts selected
        if row not in found:
            Atspi.Table.remove_row_selection(table, row)
    until("selection of " + ", ".join(wanted),
          lambda: sorted(Atspi.Table.get_selected_rows(table)) == sorted(found), 5)


def choose_item(combo, name):
    menu = until("menu of \"%s\"" % combo.get_name(), lambda: find(combo, "menu"))
    items = [c.get_name() for c in children(menu)]
    if name not in items:
        fail("\"%s\" is not among %s" % (name, items))
    Atspi.Selection.select_child(combo, items.index(name))
    until("\"%s\" chosen" % name, lambda: combo.get_name() == name, 5)


def screenshot(path):
    if path:
        time.sleep(0.5)  # drawn
        subprocess.run(["import", "-window", "root", path], check=True, timeout=20)


def answer_chooser(args):
    window = until("file chooser", lambda: dialog("file chooser"), detail=windows)
    combo = find(window, "combo box")
    print("shown-filter=" + (combo.get_name() if combo else ""), flush=True)
    if args.cancel:
        press(window, "Cancel")
        return
    if args.filter:
        choose_item(control(window, "combo box"), args.filter)
    if args.place:
        label = control(window, "label", args.place)
        click(label)
    if args.files:
        table = control(window, "table", "Files")
        select_rows(table, args.files, "files")
    screenshot(args.shot)
    accept(window)


def answer_print(args):
    window = until("print dialog", lambda: dialog("dialog"), detail=windows)
    if args.cancel:
        press(window, "Cancel")
        return
    general = control(window, "page tab", "General")
    if args.printer:
        select_rows(control(general, "table"), [args.printer], "printer")
    if args.copies:
        spin = control(general, "spin button")
        Atspi.Value.set_current_value(spin, float(args.copies))
        until("copies %s" % args.copies, lambda: Atspi.Value.get_current_value(spin) == float(args.copies), 5)
    if args.landscape:
        tabs = control(window, "page tab list")
        names = [t.get_name() for t in children(tabs)]
        Atspi.Selection.select_child(tabs, names.index("Page Setup"))
        choose_item(control(control(window, "page tab", "Page Setup"), "combo box", "Portrait"), "Landscape")
        Atspi.Selection.select_child(tabs, names.index("General"))
    screenshot(args.shot)
    press(window, "Print")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="dialog", required=True)
    chooser = sub.add_parser("chooser")
    chooser.add_argument("--filter")
    chooser.add_argument("--place")
    chooser.add_argument("--cancel", action="store_true")
    chooser.add_argument("files", nargs="*")
    printing = sub.add_parser("print")
    printing.add_argument("--printer")
    printing.add_argument("--copies", type=int)
    printing.add_argument("--landscape", action="store_true")
    printing.add_argument("--cancel", action="store_true")
    for dialog_parser in (chooser, printing):
        dialog_parser.add_argument("--shot", help="a screenshot of the answered dialog, into this file")
    args = parser.parse_args()
    (answer_chooser if args.dialog == "chooser" else answer_print)(args)


main()
