"""Reads the program's dialog through the accessibility bus (AT-SPI) and checks that every
control is announced by the text that names it: its own name, or the label it is labelled by
(a combo box's name is its current item, as on this desktop, and its label comes through the
relation). Waits up to the seconds given for the program to appear on the bus.

usage: accessible_names.py SECONDS
"""
import sys
import time

import pyatspi

# role, the name a screen reader announces the control by
EXPECTED = [
    ("combo box", "Product:"),
    ("list", "Optional components:"),
    ("text", "File directory:"),
    ("check box", "Update CONFIG.SYS"),
    ("check box", "Save backup if product is already installed"),
    ("push button", "Save..."),
    ("push button", "Exit"),
    ("push button", "Help"),
]


def labels_of(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def controls():
    for application in pyatspi.Registry.getDesktop(0):
        if application is None or application.name != "kx7resp":
            continue
        for window in application:
            if window.getRoleName() != "dialog":
                continue
            found = []
            for child in window:
                if child.getRoleName() == "label":
                    continue
                labels = labels_of(child)
                announced = labels[0] if labels else child.name
                found.append((child.getRoleName(), announced))
            return found
    return None


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    found = None
    while time.monotonic() < deadline:
        try:
            found = controls()
        except Exception as error:  # the tree changing while it is read: read it again
            found = repr(error)
        if found == EXPECTED:
            print("every control announced by its name")
            return 0
        time.sleep(0.2)
    print("expected:", EXPECTED, file=sys.stderr)
    print("found:   ", found, file=sys.stderr)
    return 1


sys.exit(main())
