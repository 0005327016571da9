#!/usr/bin/python3
"""Drives Velmora's first import through the accessibility bus alone, as a
screen reader or test tool does: controls are found by role and accessible
name, text is set through the editable-text interface, buttons and radio
buttons are worked by their actions, list items chosen through the selection
interface. Nothing of the program's insides (object names, pointers) is used.

Usage: drive_wizard.py HOST PORT USER PASSWORD DATABASE FILE TABLE
Exits 0 when the wizard ran to its end; the caller checks the table.
"""
import sys
import time

import pyatspi
from gi.repository import Atspi

# Actions that open a modal dialog answer late; do not wait long for them.
Atspi.set_timeout(3000, -1)

HOST, PORT, USER, PASSWORD, DATABASE, FILE, TABLE = sys.argv[1:8]
TIMEOUT = 30.0


def step(text):
    print("step:", text, flush=True)


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(root, role, name=None, timeout=TIMEOUT, index=0):
    """The index-th showing descendant of root with the role (and name)."""
    deadline = time.time() + timeout
    while True:
        found = [a for a in walk(root)
                 if a.getRoleName() == role and (name is None or a.name == name) and showing(a)]
        if len(found) > index:
            return found[index]
        if time.time() > deadline:
            # What is on the screen instead, for the failure's reader.
            for a in walk(root):
                if showing(a) and a.getRoleName() in ("dialog", "alert", "frame", "label",
                                                      "table cell", "table", "combo box"):
                    st = [pyatspi.stateToString(x) for x in a.getState().getStates()
                          if pyatspi.stateToString(x) in ("checked", "selected", "focused")]
                    print("showing:", a.getRoleName(), repr(a.name), st, flush=True)
            raise SystemExit(f"no showing {role} '{name}' within {timeout}s")
        time.sleep(0.2)


def labelled(root, label, role):
    """The control a showing label names (its "label for" relation), as a
    screen reader pairs them: a combo box's own name is its current item."""
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        for a in walk(root):
            if a.getRoleName() != "label" or a.name != label or not showing(a):
                continue
            for relation in a.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
                    for i in range(relation.getNTargets()):
                        target = relation.getTarget(i)
                        if target.getRoleName() == role:
                            return target
        time.sleep(0.2)
    raise SystemExit(f"no showing label '{label}' for a {role} within {TIMEOUT}s")


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "Velmora":
                return a
        time.sleep(0.2)
    raise SystemExit("Velmora is not on the accessibility bus")


def set_text(acc, text):
    acc.queryEditableText().setTextContents(text)


def act(acc, *names):
    """Does the first of the named actions the object offers."""
    action = acc.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for name in names:
        if name in offered:
            try:
                action.doAction(offered.index(name))
            except Exception as e:  # noqa: BLE001
                # An action that opens a modal dialog answers only when the
                # dialog closes: the action is under way all the same.
                if "Did not receive a reply" not in str(e):
                    raise
            return
    raise SystemExit(f"'{acc.name}' offers {offered}, none of {names}")


def press(acc):
    act(acc, "Press", "press", "click", "Click")


def selected_item(combo):
    for a in walk(combo):
        if a.getRoleName() == "list item" and a.getState().contains(pyatspi.STATE_SELECTED):
            return a.name
    return None


def choose(combo, text):
    """Chooses the combo box item `text`: through the selection interface
    where the toolkit offers one, else as a keyboard user does (focus, then
    type the item's first letters)."""
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        items = [a for a in walk(combo) if a.getRoleName() == "list item"]
        names = [a.name for a in items]
        if text in names:
            break
        time.sleep(0.2)
    else:
        raise SystemExit(f"'{combo.name}' has no item '{text}'")
    try:
        items[0].parent.querySelection().selectChild(names.index(text))
    except NotImplementedError:
        act(combo, "ShowMenu")
        time.sleep(0.5)
        for ch in text:
            pyatspi.Registry.generateKeyboardEvent(ord(ch), None, pyatspi.KEY_SYM)
            time.sleep(0.05)
        pyatspi.Registry.generateKeyboardEvent(0xFF0D, None, pyatspi.KEY_SYM)  # Return
    try:
        wait_until(f"'{text}' chosen in '{combo.name}'", lambda: selected_item(combo) == text, 10)
    except SystemExit:
        for a in walk(combo):
            st = [pyatspi.stateToString(x) for x in a.getState().getStates()]
            ifaces = a.get_interfaces() if hasattr(a, "get_interfaces") else []
            acts = []
            if "Action" in ifaces:
                ac = a.queryAction()
                acts = [ac.getName(i) for i in range(ac.nActions)]
            print(a.getRoleName(), repr(a.name), st, ifaces, acts)
        raise


def wait_until(what, test, timeout=120.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.3)
    raise SystemExit(f"not {what} within {timeout}s")


velmora = app()

step("the logon dialog")
logon = find(velmora, "dialog", "Logon - Velmora")
set_text(find(logon, "text", "MySQL Host Address"), HOST)
set_text(find(logon, "text", "Port"), PORT)
set_text(find(logon, "text", "Username"), USER)
set_text(find(logon, "password text", "Password"), PASSWORD)
set_text(find(find(logon, "combo box", "Database"), "text"), DATABASE)
press(find(logon, "push button", "Connect"))
wait_until("logged on", lambda: not showing(logon), 30)

step("the import wizard from the File menu")
frame = find(velmora, "frame", "Velmora")
menu = find(find(frame, "menu bar"), "menu item", "File")
item = [a for a in walk(menu) if a.getRoleName() == "menu item"
        and a.name == "Import 1 File to 1 Table"][0]
act(item, "Click", "click", "Press", "press", "Toggle")

step("the source kind")
act(find(velmora, "radio button", "File"), "Toggle", "Press")
press(find(velmora, "push button", "OK"))

step("the file, typed in through the accessibility interface")
edit = find(velmora, "text", "Open an RDF file")
set_text(edit, FILE)
find(velmora, "table cell", "http://example.org/alice")  # the file is read: its sample shows
act(find(velmora, "radio button", "Relational"), "Toggle", "Press", "press")
labelled(velmora, "RDF Class Type", "combo box")  # the Relational view's class
press(find(velmora, "push button", "Next"))

step("the destination table, chosen from its list")
choose(labelled(velmora, "Table", "combo box"), TABLE)
press(find(velmora, "push button", "Next"))

step("the summary, then the run")
find(velmora, "text", "Summary")
press(find(velmora, "push button", "Next"))
output = find(velmora, "text", "Output")
wait_until("the run ended", lambda: "End Convert" in output.queryText().getText(0, -1))
print(output.queryText().getText(0, -1), flush=True)
press(find(velmora, "push button", "Close"))
step("done")
