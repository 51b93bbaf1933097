"""Waits for a menu item of the program to take the focus and prints its menu as JSON.

Qt leaves pop-up menus out of the accessible tree of the application, so a menu is reached
through the focus event of its highlighted item: the item's parent is the menu, and the
menu's children are all its items [{"role", "name", "states", "extents"}]. Prints "ready"
once listening; gives up silently after the number of seconds in argv[1].
"""
import json
import sys

import pyatspi
from gi.repository import GLib

from atspi_dump import node


def on_focus(event):
    source = event.source
    if source is None or source.getRole() != pyatspi.ROLE_MENU_ITEM:
        return
    if event.type.startswith("object:state-changed") and event.detail1 != 1:
        return
    menu = source.parent
    items = [node(menu.getChildAtIndex(i)) for i in range(menu.childCount)]
    print(json.dumps(items), flush=True)
    pyatspi.Registry.stop()


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused", "focus:")
GLib.timeout_add(int(float(sys.argv[1]) * 1000), lambda: pyatspi.Registry.stop())
print("ready", flush=True)
pyatspi.Registry.start()
