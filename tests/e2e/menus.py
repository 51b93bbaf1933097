"""The driver's methods for the program's pop-up menus (the strip's, the notification-area
icon's) and other pop-ups: found on the screen as override-redirect windows, their items
read through the accessibility bus."""

import json
import os
import subprocess
import sys
import time

from session import HERE, TIMEOUT, HarnessError, end_process, poll


class MenusDriver:
    def wait_popup(self, timeout=TIMEOUT):
        """Until a pop-up of the program (a menu, a combo box's list) is on the screen:
        a viewable override-redirect window that is not a tooltip."""
        def find():
            # The notification-area icon is override-redirect too while it is docked: were
            # it taken for the menu, a right click that opened none would go unnoticed.
            try:
                docked = {icon["id"] for icon in self.tray_icons()}
            except subprocess.CalledProcessError:
                docked = set()  # a desktop without its notification area
            for win in self.program_windows():
                if win["state"] == "IsViewable" and win["id"] not in docked:
                    out = self.run(["xwininfo", "-id", str(win["id"])], check=False)
                    # The icon's tip ("Seekstrip") is override-redirect too, but no pop-up.
                    kind = self.run(["xprop", "-id", str(win["id"]), "_NET_WM_WINDOW_TYPE"],
                                    check=False)
                    if out.returncode or kind.returncode:
                        continue  # gone meanwhile (a tip that closed): nothing is known of it
                    if ("Override Redirect State: yes" in out.stdout
                            and "TOOLTIP" not in kind.stdout):
                        return win
            return None
        return poll("a pop-up window", find, timeout=timeout)

    def assert_no_popup(self, what, seconds=1.5):
        """Fails when a pop-up of the program shows within `seconds` (and closes it)."""
        try:
            popup = self.wait_popup(timeout=seconds)
        except HarnessError:
            return
        self.key("Escape")
        raise AssertionError(f"{what} opened a pop-up: {popup}")

    def open_menu(self, by_key=False):
        """The items of the open pop-up menu that are visible: [(name, node)].

        Qt tells the accessibility bus about a pop-up menu only through the focus of its
        items, so the mouse is moved over the menu until an item is highlighted (with
        `by_key`, the Down key highlights the next item instead: a menu whose items the
        mouse passes are disabled may have one further down).
        """
        listener = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "atspi_menu.py"), str(TIMEOUT)],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        try:
            if listener.stdout.readline().strip() != b"ready":
                raise HarnessError("the menu listener did not start")
            popup = self.wait_popup()
            os.set_blocking(listener.stdout.fileno(), False)
            line, tries = b"", 0

            def answer():
                nonlocal line, tries
                # Another row each time, in case the program had not yet heard of the
                # listener when an item was first highlighted.
                tries += 1
                if by_key:
                    self.key("Down")
                else:
                    self.move_mouse(popup["x"] + popup["w"] // 2,
                                    popup["y"] + 6 + (tries * 9) % max(1, popup["h"] - 12))
                deadline = time.monotonic() + 1.5
                while time.monotonic() < deadline:
                    line += listener.stdout.read() or b""
                    if b"\n" in line:
                        return json.loads(line.split(b"\n", 1)[0])
                    time.sleep(0.05)
                return None
            items = poll("an open pop-up menu", answer)
        finally:
            end_process(listener, grace=1)
            listener.stdout.close()
        shown = [(i["name"], i) for i in items
                 if i["role"] == "menu item" and "visible" in i["states"]]
        self._menu_window = popup["id"]
        return shown

    def menu_closed(self):
        return poll("the pop-up menu to close", lambda: self.window_gone(self._menu_window))

    def open_strip_menu(self, label="Search For"):
        """Right-clicks one of the strip's labels ("Search For", "at"), as a user opens the
        strip's menu; its items, as open_menu gives them."""
        self.click_control("label", label, button=3)
        return self.open_menu()

    def pick_menu_item(self, caption):
        """Picks an item of the strip's menu and waits until the menu has closed."""
        self.click(*self.centre(dict(self.open_strip_menu())[caption]))
        self.menu_closed()
