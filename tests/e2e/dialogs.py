"""The driver's methods for the options dialog, the engine editor and the About box.

The dialogs are found on the accessibility bus by their titles, and their controls inside
them by role and accessible name (a text box is named by the label that points at it).
Everything is clicked and typed with real input.
"""

from session import poll

OPTIONS = "Seekstrip Options"
EDITOR = "Add Search Engine"
ABOUT = "About Seekstrip"
TAB_CONTROLS = {"Search Engines": ("push button", "Add new search engine"),
                "Other Settings": ("check box", "Start Seekstrip minimized"),
                "Maintenance": ("push button", "Clear search history")}


class DialogsDriver:
    # ----- windows and their controls ---------------------------------------------------
    def window_objects(self, title, role=None):
        """The accessible objects of the showing window with this title (None when none)."""
        for win in self.atspi("--tree"):
            if win and win[0]["name"] == title and (role is None or win[0]["role"] == role):
                return win
        return None

    def wait_window(self, title):
        return poll(f"the window {title!r}", lambda: self.window_objects(title))

    def wait_window_gone(self, title):
        poll(f"the window {title!r} to close", lambda: self.window_objects(title) is None)

    def find_in(self, title, role, name=None, showing=True):
        objs = self.window_objects(title) or []
        for n in objs[1:]:
            if (n["role"] == role and (name is None or n["name"] == name)
                    and (not showing or ("showing" in n["states"] and n["extents"]
                                         and n["extents"][2] > 0))):
                return n
        return None

    def dialog_control(self, title, role, name=None):
        return poll(f"the {role} {name!r} in {title!r}", lambda: self.find_in(title, role, name))

    def click_in(self, title, role, name=None):
        self.click(*self.centre(self.dialog_control(title, role, name)))

    def enabled(self, title, role, name):
        return "enabled" in self.dialog_control(title, role, name)["states"]

    def wait_enabled(self, title, role, name, enabled=True):
        poll(f"the {role} {name!r} to be {'enabled' if enabled else 'disabled'}",
             lambda: self.enabled(title, role, name) == enabled)

    def dialog_text(self, title, name):
        return self.dialog_control(title, "text", name)["text"]

    def select_text_box(self, title, name):
        """Clicks into a dialog's text box, waits for the keyboard focus there and selects
        all its text (Ctrl+A), so that what is typed next replaces it."""
        self.click_in(title, "text", name)
        poll(f"the focus in the text box {name!r}",
             lambda: "focused" in self.dialog_control(title, "text", name)["states"])
        self.key("ctrl+a")

    def set_text(self, title, name, typed, expected=None):
        """Replaces the text of a text box with typed text (select all, then type) and
        waits until the box shows `expected` (by default what was typed)."""
        expected = typed if expected is None else expected
        self.select_text_box(title, name)
        self.type_text(typed)
        poll(f"{expected!r} in the text box {name!r}",
             lambda: self.dialog_text(title, name) == expected)

    def combo_items(self, title, index=0):
        """(current text, item names) of the index-th showing combo box of a window;
        (None, []) while there is none."""
        objs = self.window_objects(title) or []
        combos = [i for i, n in enumerate(objs) if n["role"] == "combo box"
                  and "showing" in n["states"]]
        if index >= len(combos):
            return None, []
        i = combos[index]
        return objs[i]["name"], [c["name"] for c in self.below(objs, i)
                                 if c["role"] == "list item"]

    def choose_in_combo(self, title, index, name):
        """Picks an item of a drop-down list with real keys: Home, then Down to it."""
        items = poll("the combo box's items", lambda: self.combo_items(title, index=index)[1])
        combos = [n for n in self.window_objects(title)
                  if n["role"] == "combo box" and "showing" in n["states"]]
        self.click(*self.centre(combos[index]))
        self.wait_popup()
        self.key("Home")
        for _ in range(items.index(name)):
            self.key("Down")
        self.key("Return")
        poll(f"{name!r} to be selected",
             lambda: self.combo_items(title, index=index)[0] == name)

    def open_options(self):
        self.pick_menu_item("Options...")
        return self.wait_window(OPTIONS)

    def open_about(self):
        self.pick_menu_item("About...")
        return self.wait_window(ABOUT)

    def options_tab(self, tab):
        """Shows a tab of the options dialog; it is shown once a control of its own is."""
        self.click_in(OPTIONS, "page tab", tab)
        role, name = TAB_CONTROLS[tab]
        self.dialog_control(OPTIONS, role, name)

    def close_options_with_ok(self):
        self.click_in(OPTIONS, "push button", "OK")
        self.wait_window_gone(OPTIONS)

    def close_by_window_manager(self, title):
        """Closes a window as its title bar's close box does: openbox's Alt+F4 on it."""
        win = self.box_window(title)
        self.xdotool("windowactivate", "--sync", win["id"])
        poll(f"{title!r} to be the active window", lambda: self.active_window() == win["id"])
        self.key("alt+F4")
        self.wait_window_gone(title)

    def file_dialog_names(self, title):
        """The names in a file dialog's detail view (its first column); None while it shows
        no columns."""
        objs = self.window_objects(title) or []
        showing = [n for n in objs if "showing" in n["states"]]
        columns = sum(n["role"] == "table column header" for n in showing)
        cells = [n for n in showing if n["role"] == "table cell"]
        return [c["name"] for c in cells[::columns]] if columns else None

    def checked(self, title, role, name):
        return "checked" in self.dialog_control(title, role, name)["states"]

    def set_words(self, title, name, words):
        """Replaces the text of a dialog's text box with words typed as type_words types
        them (each until the box shows it)."""
        self.select_text_box(title, name)
        self.key("BackSpace")
        poll(f"an empty text box {name!r}", lambda: self.dialog_text(title, name) == "")
        self.type_words(words, lambda: self.dialog_text(title, name))

    # ----- pictures ------------------------------------------------------------------------
    def window_shot(self, title, label):
        """A whole-screen picture and one of the window with its frame (title bar too)."""
        whole = self.screenshot(label)
        frame = self.window_frame(self.box_window(title)["id"])
        path = whole[:-len(".png")] + "-window.png"
        self.run(["import", "-window", str(frame), path])
        return path
