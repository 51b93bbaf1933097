"""The driver's methods for the strip: its window (found by its window role), its controls
read through the accessibility bus, and what a user does there: typing a search, choosing
an engine, dragging it by a label."""

import os
import signal
import time

from program_files import parse_settings
from session import TIMEOUT, HarnessError, poll

# How far the pointer goes with the button down before Qt (and the strip) calls it a drag:
# QStyleHints::startDragDistance on a desktop that does not change it.
DRAG_DISTANCE = 10

# The strip's WM_WINDOW_ROLE: the one mark that tells it from the program's other windows.
STRIP_ROLE = "seekstrip-strip"


class StripDriver:
    # ----- the strip's window ------------------------------------------------------------
    def shown_strips(self):
        """The program's strip windows that are on the screen (one, or none)."""
        return [win for win in self.program_windows()
                if win["state"] == "IsViewable" and win["role"] == STRIP_ROLE]

    def strip_window(self, viewable=True, timeout=TIMEOUT):
        """The strip: the program's window with the strip's role."""
        def find():
            for win in self.program_windows():
                if win["role"] != STRIP_ROLE:
                    continue
                if viewable and win["state"] != "IsViewable":
                    continue
                return win
            return None
        return poll("the strip's window", find, timeout=timeout)

    def wait_search_box_focused(self, strip):
        """Until the strip is the active window and its search box has the keyboard focus."""
        poll("the strip to be the active window", lambda: self.active_window() == strip["id"])

        def in_search_box():
            f = self.focused()
            if not f or not f["extents"]:
                return None
            bx, by, bw, bh = self.search_box()["extents"]
            x, y = self.centre(f)
            return f if bx <= x < bx + bw and by <= y < by + bh else None
        return poll("the focus in the search box", in_search_box)

    def drag_strip_by_label(self, strip, label, dx, dy, pointer=None):
        """Drags the strip by one of its labels with `pointer` (XTEST's, the session's own,
        by default; or compositor_pointer()); waits until the window manager has moved it
        and the settings file holds a new left edge. Returns the strip's geometry then and
        the stored settings."""
        start = self.geometry(strip["id"])[:2]
        left_before = parse_settings(self.file("seekstrip.ini")).get("L")
        (pointer or self).drag(*self.centre(self.control("label", label)), dx, dy)

        def moved():
            place = self.geometry(strip["id"])
            return place if place[:2] != start else None

        def stored():
            settings = parse_settings(self.file("seekstrip.ini"))
            return settings if settings.get("L") != left_before else None
        return (poll("the strip to move", moved),
                poll("the new place in the settings file", stored))

    def drag_strip_with_program_stopped(self, strip, at, dx, dy):
        """Drags the strip from the point `at` (on a label or the background), with the
        program stopped (SIGSTOP) once the strip follows the pointer: the program leaves it
        where it is until the pointer has gone a drag's distance, and then hands the drag
        to the window manager, so only a window manager that makes the drag itself moves it
        at all. Returns the strip's place while the program was stopped, and the stored
        settings once it runs again and has saved."""
        x, y = at
        start = self.geometry(strip["id"])[:2]
        left_before = parse_settings(self.file("seekstrip.ini")).get("L")
        self.move_mouse(x, y)
        self.xdotool("mousedown", 1)
        nudge = [0]

        def moved_by_window_manager():
            if self.geometry(strip["id"])[:2] != start:
                return True
            nudge[0] = min(nudge[0] + 4, 2 * DRAG_DISTANCE)
            self.move_mouse(x + nudge[0], y + nudge[0])
            return False
        poll("the window manager to move the strip with the pointer", moved_by_window_manager)
        os.kill(self.program.pid, signal.SIGSTOP)
        try:
            for i in range(1, 11):
                self.move_mouse(x + dx * i // 10, y + dy * i // 10)
                time.sleep(0.03)
            end = (start[0] + dx, start[1] + dy)
            stopped_at = poll("the strip moved by the window manager", lambda: (
                lambda p: p if p == end else None)(self.geometry(strip["id"])[:2]),
                timeout=5)
        finally:
            self.xdotool("mouseup", 1)
            os.kill(self.program.pid, signal.SIGCONT)

        def stored():
            settings = parse_settings(self.file("seekstrip.ini"))
            return settings if settings.get("L") != left_before else None
        return stopped_at, poll("the new place in the settings file", stored)

    def strip_background_point(self, strip):
        """A point of the strip that none of its controls covers: its background."""
        left, top, width, height = self.geometry(strip["id"])[:4]
        boxes = [n["extents"] for n in self.strip_objects()
                 if n["extents"] and n["role"] not in ("frame", "window", "filler", "panel")]
        for y in range(top + 1, top + height - 1):
            for x in range(left + 1, left + width - 1):
                if not any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in boxes):
                    return x, y
        raise HarnessError("no background left between the strip's controls")

    # ----- its controls ------------------------------------------------------------------
    def control(self, role, name=None):
        """A showing object of the program by its accessible role (and name), with extents."""
        def find():
            for win in self.atspi("--tree"):
                for n in win:
                    if (n["role"] == role and (name is None or n["name"] == name)
                            and "showing" in n["states"] and n["extents"]):
                        return n
            return None
        return poll(f"the {role} {name!r}", find)

    @staticmethod
    def centre(node):
        x, y, w, h = node["extents"]
        return x + w // 2, y + h // 2

    def click_control(self, role, name=None, button=1, repeat=1):
        self.click(*self.centre(self.control(role, name)), button=button, repeat=repeat)

    def focused(self):
        return self.atspi("--focused")

    def strip_objects(self):
        """The strip's accessible objects (the showing window that holds combo boxes)."""
        for win in self.atspi("--tree"):
            if sum(n["role"] == "combo box" for n in win) >= 2:
                return win
        return []

    def _combo(self, index):
        # Qt names a combo box by its current text, so the boxes are told apart by order:
        # the search box first, the engine box second.
        objs = self.strip_objects()
        combos = [i for i, n in enumerate(objs) if n["role"] == "combo box"]
        if len(combos) < 2:
            return None, []
        i = combos[index]
        return objs[i], self.below(objs, i)

    @staticmethod
    def below(objs, i):
        """The objects inside objs[i] (its children and theirs), from a window's objects as
        atspi_dump.py lists them: depth first, each with its depth."""
        inside = []
        for child in objs[i + 1:]:
            if child["depth"] <= objs[i]["depth"]:
                break
            inside.append(child)
        return inside

    def search_box(self):
        return poll("the search box", lambda: self._combo(0)[0])

    def engine_box(self):
        return poll("the engine box", lambda: self._combo(1)[0])

    def search_box_text(self):
        """The text field of the search box (the editable combo box's entry)."""
        box, children = self._combo(0)
        for child in children:
            if child["role"] in ("text", "entry") and child["text"] is not None:
                return child["text"]
        return None

    def search_box_field(self):
        """The search box's text field (the editable combo box's entry), with extents."""
        box, children = self._combo(0)
        return next(c for c in children if c["role"] in ("text", "entry"))

    def search_box_frame_point(self):
        """A point on the search box's own frame: inside the box, outside its text field
        and left of its arrow."""
        box, children = self._combo(0)
        field = next(c for c in children if c["role"] in ("text", "entry"))
        bx, by, bw, bh = box["extents"]
        fx, fy, fw, fh = field["extents"]
        if fy <= by:
            raise HarnessError("the field fills the box: no frame to press")
        return fx + fw // 2, by + (fy - by) // 2

    def search_box_list(self):
        box, children = self._combo(0)
        return [c["name"] for c in children if c["role"] == "list item"]

    def selected_engine(self):
        box, _ = self._combo(1)
        return box and box["name"]

    def strip_engines(self):
        """The items of the strip's engine box."""
        return [c["name"] for c in self._combo(1)[1] if c["role"] == "list item"]

    # ----- what a user does there --------------------------------------------------------
    def focus_search_box(self):
        """Clicks into the search box, as a user does when the strip is no longer the active
        window (a browser or a box took the focus), and waits for the keyboard focus."""
        self.click(*self.centre(self.search_box()))
        self.wait_search_box_focused(self.strip_window())
        self.key("ctrl+a")  # the click put the cursor into the last search: type over it

    def search(self, words):
        """Types the words where the keyboard focus is (the search box) and presses Enter."""
        self.type_text(words)
        self.key("Return")

    def type_literally(self, text):
        """Types text that may begin with "-" (xdotool would take it for an option)."""
        self.xdotool("type", "--delay", 20, "--", text)

    def type_words(self, words, shown):
        """Types the words with real keys, one at a time, until `shown()` holds them. A
        character that is not on the keyboard map is typed through a key that xdotool binds
        to it for that moment; when the program reads the map after xdotool has unbound it
        again, the key types nothing, and the character is typed once more."""
        for char in words:
            before = shown()
            for _ in range(5):
                self.type_text(char)
                try:
                    poll(f"{char!r} typed", lambda: shown() != before, timeout=2)
                    break
                except AssertionError:
                    continue
            now = shown()
            if now != before + char:
                raise HarnessError(f"typing {char!r} showed {now!r}, not {before + char!r}")

    def search_word_by_word(self, words):
        """A search typed as type_words types it, into the search box."""
        self.type_words(words, self.search_box_text)
        self.key("Return")

    def search_with_typed_keys(self, words):
        """Empties the search box, types the words into it and presses Enter."""
        self.click(*self.centre(self.search_box()))
        self.key("ctrl+a")
        self.key("BackSpace")
        poll("an empty search box", lambda: self.search_box_text() == "")
        self.search_word_by_word(words)

    def suggestion_list(self):
        """The entries of the list under the search box (suggestions on), None while it is
        not shown."""
        for win in self.atspi("--tree"):
            for i, n in enumerate(win):
                if n["role"] == "list" and n["name"] == "Suggestions":
                    return [c["name"] for c in win[i + 1:] if c["role"] == "list item"]
        return None

    def suggestion_entry(self, name):
        """The accessible object of the list's entry `name` (None while it is not shown)."""
        for win in self.atspi("--tree"):
            for i, n in enumerate(win):
                if n["role"] == "list" and n["name"] == "Suggestions":
                    return next((c for c in win[i + 1:]
                                 if c["role"] == "list item" and c["name"] == name), None)
        return None

    def choose_engine(self, name):
        """Chooses an item of the engine box with real keys in its list: Home, then Down to
        it, then Enter; waits until the box shows it."""
        names = self.strip_engines()
        self.click(*self.centre(self.engine_box()))
        self.wait_popup()
        self.key("Home")
        for _ in range(names.index(name)):
            self.key("Down")
        self.key("Return")
        poll(f"the engine {name!r} to be selected", lambda: self.selected_engine() == name)
