"""Driving the options dialog, the engine editor and the About box on the real desktop.

The dialogs are found on the accessibility bus by their titles, and their controls inside
them by role and accessible name (a text box is named by the label that points at it).
Everything is clicked and typed with real input. Message boxes are told apart from the
dialogs by their role (alert), since the dialogs are accessible dialogs too.
"""

from program import ProgramTestCase
from session import poll

OPTIONS = "Seekstrip Options"
EDITOR = "Add Search Engine"
ABOUT = "About Seekstrip"
TAB_CONTROLS = {"Search Engines": ("push button", "Add new search engine"),
                "Other Settings": ("check box", "Start Seekstrip minimized"),
                "Maintenance": ("push button", "Clear search history")}


class DialogsTestCase(ProgramTestCase):
    # ----- windows and their controls ---------------------------------------------------
    def window_objects(self, title, role=None):
        """The accessible objects of the showing window with this title (None when none)."""
        for win in self.d.atspi("--tree"):
            if win and win[0]["name"] == title and (role is None or win[0]["role"] == role):
                return win
        return None

    def wait_window(self, title):
        return poll(f"the window {title!r}", lambda: self.window_objects(title))

    def wait_window_gone(self, title):
        poll(f"the window {title!r} to close", lambda: self.window_objects(title) is None)

    def find(self, title, role, name=None, showing=True):
        objs = self.window_objects(title) or []
        for n in objs[1:]:
            if (n["role"] == role and (name is None or n["name"] == name)
                    and (not showing or ("showing" in n["states"] and n["extents"]
                                         and n["extents"][2] > 0))):
                return n
        return None

    def control(self, title, role, name=None):
        return poll(f"the {role} {name!r} in {title!r}", lambda: self.find(title, role, name))

    def click(self, title, role, name=None):
        self.d.click(*self.d.centre(self.control(title, role, name)))

    def enabled(self, title, role, name):
        return "enabled" in self.control(title, role, name)["states"]

    def wait_enabled(self, title, role, name, enabled=True):
        poll(f"the {role} {name!r} to be {'enabled' if enabled else 'disabled'}",
             lambda: self.enabled(title, role, name) == enabled)

    def text(self, title, name):
        return self.control(title, "text", name)["text"]

    def set_text(self, title, name, typed, expected=None):
        """Replaces the text of a text box with typed text (select all, then type) and
        waits until the box shows `expected` (by default what was typed)."""
        expected = typed if expected is None else expected
        self.click(title, "text", name)
        poll(f"the focus in the text box {name!r}",
             lambda: "focused" in self.control(title, "text", name)["states"])
        self.d.key("ctrl+a")
        self.d.type_text(typed)
        poll(f"{expected!r} in the text box {name!r}",
             lambda: self.text(title, name) == expected)

    def combo_items(self, title, index=0):
        """(current text, item names) of the index-th showing combo box of a window;
        (None, []) while there is none."""
        objs = self.window_objects(title) or []
        combos = [i for i, n in enumerate(objs) if n["role"] == "combo box"
                  and "showing" in n["states"]]
        if index >= len(combos):
            return None, []
        i = combos[index]
        items = []
        for child in objs[i + 1:]:
            if child["depth"] <= objs[i]["depth"]:
                break
            if child["role"] == "list item":
                items.append(child["name"])
        return objs[i]["name"], items

    def choose_in_combo(self, title, index, name):
        """Picks an item of a drop-down list with real keys: Home, then Down to it."""
        items = poll("the combo box's items", lambda: self.combo_items(title, index=index)[1])
        combos = [n for n in self.window_objects(title)
                  if n["role"] == "combo box" and "showing" in n["states"]]
        self.d.click(*self.d.centre(combos[index]))
        self.d.wait_popup()
        self.d.key("Home")
        for _ in range(items.index(name)):
            self.d.key("Down")
        self.d.key("Return")
        poll(f"{name!r} to be selected",
             lambda: self.combo_items(title, index=index)[0] == name)

    def strip_engines(self):
        """The items of the strip's engine box."""
        return [c["name"] for c in self.d._combo(1)[1] if c["role"] == "list item"]

    # ----- the strip's menu ----------------------------------------------------------------
    def menu_item(self, caption):
        self.d.click_control("label", "Search For", button=3)
        self.d.click(*self.d.centre(dict(self.d.open_menu())[caption]))
        self.d.menu_closed()

    def open_options(self):
        self.menu_item("Options...")
        return self.wait_window(OPTIONS)

    def open_about(self):
        self.menu_item("About...")
        return self.wait_window(ABOUT)

    def options_tab(self, tab):
        """Shows a tab of the options dialog; it is shown once a control of its own is."""
        self.click(OPTIONS, "page tab", tab)
        role, name = TAB_CONTROLS[tab]
        self.control(OPTIONS, role, name)

    def close_options_with_ok(self):
        self.click(OPTIONS, "push button", "OK")
        self.wait_window_gone(OPTIONS)

    def close_by_window_manager(self, title):
        """Closes a window as its title bar's close box does: openbox's Alt+F4 on it."""
        win = self.d.box_window(title)
        self.d.xdotool("windowactivate", "--sync", win["id"])
        poll(f"{title!r} to be the active window", lambda: self.d.active_window() == win["id"])
        self.d.key("alt+F4")
        self.wait_window_gone(title)

    def checked(self, title, role, name):
        return "checked" in self.control(title, role, name)["states"]

    # ----- message boxes -------------------------------------------------------------------
    def alerts(self):
        return [b for b in self.d.atspi("--boxes") if b["role"] == "alert"]

    def wait_alert(self):
        return poll("a message box", self.alerts)[0]

    def answer_alert(self, box, button):
        x, y, w, h = box["places"][button]
        self.d.click(x + w // 2, y + h // 2)
        poll("the message box to close", lambda: not self.alerts())

    def confirm(self, question, answer):
        """Waits for the Yes/No question with the exclamation icon and answers it."""
        box = self.wait_alert()
        self.assertEqual((box["title"], box["text"], sorted(box["buttons"])),
                         ("Seekstrip", question, ["No", "Yes"]))
        self.answer_alert(box, answer)

    # ----- pictures ------------------------------------------------------------------------
    def window_shot(self, title, label):
        """A whole-screen picture and one of the window with its frame (title bar too)."""
        d = self.d
        whole = d.screenshot(label)
        frame = d.window_frame(d.box_window(title)["id"])
        path = whole[:-len(".png")] + "-window.png"
        d.run(["import", "-window", str(frame), path])
        return path
