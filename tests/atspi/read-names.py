#!/usr/bin/python3
"""Reads the tool's window as a screen reader does, over AT-SPI: the accessible names and
descriptions of the two views and which comes first. Prints one line per view, in the
window's order: ROLE<TAB>NAME<TAB>DESCRIPTION. Waits up to 20 seconds for the window.

    read-names.py APPLICATION-NAME
"""
import sys
import time

import pyatspi

VIEW_ROLES = {pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST}


def views_of(accessible, found):
    if accessible is None:
        return
    if accessible.getRole() in VIEW_ROLES:
        found.append(accessible)
        return
    for index in range(accessible.childCount):
        views_of(accessible.getChildAtIndex(index), found)


def main():
    name = sys.argv[1]
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is None or application.name != name:
                continue
            found = []
            views_of(application, found)
            if len(found) >= 2:
                for view in found:
                    print("%s\t%s\t%s" % (view.getRoleName(), view.name, view.description))
                return 0
        time.sleep(0.2)
    print("no window of %s with two views on the accessibility bus" % name, file=sys.stderr)
    return 1


sys.exit(main())
