"""The driver's methods for the program's notification-area icon: finding it among the
docked icons, clicking it, its menu, and hiding the strip to it."""

import re
import sys

from session import TIMEOUT, HarnessError, poll


class TrayDriver:
    def program_tray_icons(self):
        mine = set(self.find_windows(["--pid", str(self.program.pid)]))
        return [i for i in self.tray_icons() if i["id"] in mine]

    def docked_icons(self):
        """The icons docked in the notification area, of any program: trayer wraps each in a
        window of its own, which is left out (the icons' windows carry a WM_CLASS)."""
        return [i for i in self.tray_icons()
                if "WM_CLASS(STRING)" in self.xprop(i["id"], "WM_CLASS")]

    def sni_item(self, watcher):
        """The bus name under which the program registered its item with `watcher` (from
        start_sni_watcher; Qt gives its connection's unique name)."""
        seen = []

        def owner_pid(name):
            out = self.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                            "--object-path", "/", "--method",
                            "org.freedesktop.DBus.GetConnectionUnixProcessID", name],
                           check=False).stdout
            found = re.search(r"uint32 (\d+)", out)
            return int(found.group(1)) if found else None

        def read():
            seen.extend((watcher.stdout.read() or b"").decode().split())
            mine = [s for s in seen if owner_pid(s.split("/")[0]) == self.program.pid]
            return mine[-1] if mine else None
        return poll("the program's item registered with the watcher", read)

    def click_icon(self, icon, answer, button=1, repeat=1):
        """Clicks the program's notification-area icon and returns answer(timeout): the
        program's answer to the click (a menu, the strip), waited for up to timeout seconds.

        On a loaded desktop a click made just after the icon docked once in a while never
        reached the program at all (Qt's event log showed no enter, press or release from
        it, only from the next click; the tip may show instead): a person clicks again, and
        so does this, saying so on stderr. A program that ignores the click still fails."""
        x, y = icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2
        self.click(x, y, button=button, repeat=repeat)
        try:
            return answer(5)
        except HarnessError as e:
            print(f"harness: no answer to a click on the icon ({e}); clicking again",
                  file=sys.stderr)
            self.key("Escape")
            self.click(x, y, button=button, repeat=repeat)
        return answer(TIMEOUT)

    def open_icon_menu(self, icon):
        """Right-clicks the program's notification-area icon; the items of the menu that
        opens, as open_menu gives them."""
        self.click_icon(icon, lambda timeout: self.wait_popup(timeout=timeout), button=3)
        return self.open_menu()

    def restore_by_icon(self, icon, repeat=1):
        """Clicks (repeat=2: double-clicks) the program's notification-area icon and returns
        the strip that comes back."""
        return self.click_icon(icon, lambda timeout: self.strip_window(timeout=timeout),
                               repeat=repeat)

    def strip_hidden(self, wid):
        return poll("the strip to be hidden", lambda: self.window_gone(wid))

    def minimize_through_menu(self, wid):
        """Hides the strip with its menu's Minimize, as a user does; returns the icons that
        the notification area then shows for the program."""
        self.click(*self.centre(dict(self.open_strip_menu())["Minimize"]))
        self.strip_hidden(wid)
        return poll("the strip's icon in the notification area", self.program_tray_icons)
