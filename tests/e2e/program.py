"""The program under test on the end-to-end tests' X session (session.py).

Desktop is a Session that also knows the program: its folder and files, the one way to
start it (start_program), its windows, its controls, menus and message boxes read through
the accessibility bus (atspi_dump.py, atspi_menu.py), and stopping it. ProgramTestCase gives
each test file one desktop and each test an empty program folder.
"""

import json
import os
import shutil
import subprocess
import sys
import time
import unittest
from fractions import Fraction

from session import (DPI, HERE, SCREEN_W, TIMEOUT, HarnessError, Session, end_process,
                     poll, read_bytes)

TWIPS_PER_PIXEL = 1440 // DPI
# The program loads it on its first request to the network, never before.
NETWORK_MODULE = "libseekstrip-network.so"
# Qt speaks to the accessibility bus only when asked; the tests read the program through it.
ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}


def write_crlf(path, lines):
    """Writes a program file the way the program does: Windows-1252, CR LF after every line."""
    with open(path, "wb") as f:
        f.write(b"".join(line.encode("cp1252") + b"\r\n" for line in lines))


def settings_lines(**over):
    """The nine lines of seekstrip.ini; keyword arguments replace single values."""
    values = {"T": "0", "L": "0", "SM": "False", "DB": "True", "AOT": "True",
              "LD": "False", "DCM": "False", "BP": "", "DE": "AltaVista"}
    values.update({k: str(v) for k, v in over.items()})
    return [f"{k}|{values[k]}" for k in ("T", "L", "SM", "DB", "AOT", "LD", "DCM", "BP", "DE")]


def parse_settings(data):
    """seekstrip.ini bytes -> dict key -> value (asserts the CR LF form)."""
    text = data.decode("cp1252")
    if not text.endswith("\r\n"):
        raise HarnessError(f"settings file does not end with CR LF: {data!r}")
    lines = text[:-2].split("\r\n")
    return dict(line.split("|", 1) for line in lines)


def twips_round(value):
    """Nearest whole number, an exact half to the even neighbour."""
    return round(Fraction(value))


# The strip's WM_WINDOW_ROLE: the one mark that tells it from the program's other windows.
STRIP_ROLE = "seekstrip-strip"


class Desktop(Session):
    def __init__(self, name, kind="openbox"):
        super().__init__(name, kind)
        self.program = None

    def start(self):
        super().start()
        os.makedirs(self.program_dir(), exist_ok=True)

    def atspi(self, *args):
        """The accessible tree of the program (see atspi_dump.py), as parsed JSON."""
        self.check_alive()
        r = self.run([sys.executable, os.path.join(HERE, "atspi_dump.py"), *args],
                     check=False)
        if r.returncode != 0:
            raise ValueError(r.stderr.strip())
        return json.loads(r.stdout)

    # ----- the program -------------------------------------------------------------------
    def program_dir(self):
        return os.path.join(self.tmp, "program")

    def program_file(self, name):
        return os.path.join(self.program_dir(), name)

    def fresh_program(self):
        """Ends a running program and gives the next one an empty folder and no records."""
        self.stop_program()
        shutil.rmtree(self.program_dir(), ignore_errors=True)
        os.makedirs(self.program_dir())
        for name in os.listdir(os.path.join(self.tmp, "records")):
            os.remove(os.path.join(self.tmp, "records", name))

    def prepare(self, settings=None, engines=None, history=None):
        """Writes the program's files (lists of lines) before it starts."""
        for name, lines in (("seekstrip.ini", settings), ("engines.dat", engines),
                            ("history.dat", history)):
            if lines is not None:
                write_crlf(self.program_file(name), lines)

    def file(self, name):
        return read_bytes(self.program_file(name))

    def start_program(self, binary=None, folder=None, *, in_place=False, env=None,
                      env_over=None, wrapper=(), cwd=None, label="seekstrip",
                      with_help=False, with_network=False, under_test=True):
        """Starts the program; the one way every test starts it. Returns its process.

        binary:     the executable (default: $SEEKSTRIP_BIN, the build's program);
        folder:     the folder its copy is started from (default: the program folder), as
                    the program keeps its files beside itself; made when missing;
        in_place:   start `binary` where it is, copying nothing (an installed program, a
                    link, a copy the test made itself);
        env:        the whole environment (another user's own); by default the session's,
                    with the accessibility bus on;
        env_over:   changes to that environment (a launcher's token, another display);
        wrapper:    what the program is started through (setpriv, prlimit, unshare ...):
                    the argument list starts with it and ends with the executable;
        cwd:        the working folder (default: the session's temporary folder);
        label:      the name of its log (see log());
        with_help:  the help page travels with the program, as in the build folder;
        with_network: the network module (libseekstrip-network.so) travels with it too, as
                    in the build folder: without it the program reaches no network;
        under_test: False for a further copy, which the program-under-test calls
                    (program_windows, check_alive, stop_program ...) then leave alone.
        """
        if binary is None:
            binary = os.environ.get("SEEKSTRIP_BIN")
            if not binary or not os.path.exists(binary):
                raise HarnessError(f"SEEKSTRIP_BIN does not name the program: {binary!r}")
        target = binary
        if not in_place:
            folder = folder or self.program_dir()
            os.makedirs(folder, exist_ok=True)
            target = os.path.join(folder, os.path.basename(binary))
            if not os.path.exists(target):
                shutil.copy2(binary, target)
            for wanted, name in ((with_help, "help.html"),
                                 (with_network, NETWORK_MODULE)):
                if wanted:
                    shutil.copy2(os.path.join(os.path.dirname(binary), name),
                                 os.path.join(folder, name))
        if env is None:
            env = dict(self.env, **ACCESSIBLE)
        env = dict(env, **(env_over or {}))
        p = self.spawn(label, [*wrapper, target], env=env, cwd=cwd or self.tmp)
        if under_test:
            self.program = p
        return p

    def stop_program(self):
        if self.program is not None:
            end_process(self.program)
            self.procs = [(label, p) for label, p in self.procs if p is not self.program]

    def check_alive(self):
        """Fails at once, with the reason, when the program under test has ended."""
        code = self.program.poll() if self.program else None
        if code is not None:
            how = f"signal {-code}" if code < 0 else f"exit status {code}"
            raise HarnessError(f"the program ended unexpectedly ({how})")

    def program_windows(self):
        """Every X window of the running program (by _NET_WM_PID), with its facts."""
        self.check_alive()
        wins = []
        for wid in self.search(["--pid", str(self.program.pid)]):
            try:
                x, y, w, h, state = self.geometry(wid)
            except (subprocess.CalledProcessError, KeyError, ValueError):
                continue
            wins.append({"id": wid, "x": x, "y": y, "w": w, "h": h, "state": state,
                         "name": self.window_name(wid), "type": self.window_type(wid),
                         "role": self.window_role(wid)})
        return wins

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
        self.click_control("label", "Search For", button=3)
        self.click(*self.centre(dict(self.open_menu())["Minimize"]))
        self.strip_hidden(wid)
        return poll("the strip's icon in the notification area", self.program_tray_icons)

    def program_tray_icons(self):
        mine = set(self.search(["--pid", str(self.program.pid)]))
        return [i for i in self.tray_icons() if i["id"] in mine]

    def program_exited(self, timeout=TIMEOUT):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program did not end") from None

    # ----- controls -------------------------------------------------------------------------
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

    def drag_strip_by_label(self, strip, label, dx, dy):
        """Drags the strip by one of its labels; waits until the window manager has moved it
        and the settings file holds a new left edge. Returns the strip's geometry then and
        the stored settings."""
        start = self.geometry(strip["id"])[:2]
        left_before = parse_settings(self.file("seekstrip.ini")).get("L")
        self.drag(*self.centre(self.control("label", label)), dx, dy)

        def moved():
            place = self.geometry(strip["id"])
            return place if place[:2] != start else None

        def stored():
            settings = parse_settings(self.file("seekstrip.ini"))
            return settings if settings.get("L") != left_before else None
        return (poll("the strip to move", moved),
                poll("the new place in the settings file", stored))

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
        children = []
        for child in objs[i + 1:]:
            if child["depth"] <= objs[i]["depth"]:
                break
            children.append(child)
        return objs[i], children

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

    def search_box_list(self):
        box, children = self._combo(0)
        return [c["name"] for c in children if c["role"] == "list item"]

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

    def network_module_loaded(self):
        """Whether the running program has loaded its network module."""
        self.check_alive()
        with open(f"/proc/{self.program.pid}/maps") as f:
            return NETWORK_MODULE in f.read()

    def selected_engine(self):
        box, _ = self._combo(1)
        return box and box["name"]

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

    # ----- message boxes -----------------------------------------------------------------
    def message_boxes(self):
        """The program's open message boxes: [{'title', 'text', 'buttons'}] via at-spi."""
        self.check_alive()
        return self.atspi("--boxes")

    def wait_message_box(self):
        return poll("a message box", self.message_boxes)[0]

    def box_window(self, title):
        """The X window of a box with this title (a dialog, not the strip)."""
        def find():
            for win in self.program_windows():
                if (win["state"] == "IsViewable" and win["name"] == title
                        and ("DIALOG" in win["type"] or win["h"] > 80)):
                    return win
            return None
        return poll(f"the box window {title!r}", find)

    def click_box_button(self, box, button):
        """Clicks a button of a box (from wait_message_box) with the real mouse."""
        x, y, w, h = box["places"][button]
        self.click(x + w // 2, y + h // 2)

        def same(b):
            return (b["title"], b["text"]) == (box["title"], box["text"])
        poll("the box to close", lambda: not any(map(same, self.message_boxes())))

    def answer_box(self, title, key="Return"):
        """Presses a box's default button with a real key press on its window."""
        win = self.box_window(title)
        self.xdotool("windowactivate", "--sync", win["id"])
        self.xdotool("key", "--clearmodifiers", key)
        poll("the box to close", lambda: not self.message_boxes())

    # ----- twips -------------------------------------------------------------------------
    @staticmethod
    def default_left(strip_width_px, screen_w=SCREEN_W):
        """The default LeftPos for a strip this many pixels wide on a screen this wide."""
        s = screen_w * TWIPS_PER_PIXEL
        w = strip_width_px * TWIPS_PER_PIXEL
        return twips_round(Fraction(s - w) * Fraction(4, 5))


class ProgramTestCase(unittest.TestCase):
    """One desktop per test file; every test starts the program in an empty folder."""

    desktop_name = "e2e"
    desktop_kind = "openbox"

    @classmethod
    def setUpClass(cls):
        cls.d = Desktop(cls.desktop_name, cls.desktop_kind)
        try:
            cls.d.start()
        except BaseException:
            cls.d.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.d.stop()

    def run(self, result=None):
        # Kept so that the cleanup can tell whether this test failed: a failure reaches the
        # result as it happens, before the cleanups stop the program it would show.
        self.result = result
        return super().run(result)

    def failed(self):
        return self.result is not None and any(
            test is self for test, _ in self.result.failures + self.result.errors)

    def setUp(self):
        self.d.fresh_program()
        self.addCleanup(self._after)

    def _after(self):
        if self.failed() and self.d.display:
            try:
                name = self.id().rsplit(".", 1)[-1]
                print("screenshot of the failure:", self.d.screenshot("failed-" + name))
                print("program output:\n" + self.d.log("seekstrip")[-3000:])
            except Exception as e:  # the failure itself is what counts
                print("no screenshot:", e)
        self.d.stop_program()

    def start(self):
        """Starts the program; returns its strip once it is shown and takes typed keys."""
        self.d.start_program()
        strip = self.d.strip_window()
        self.d.wait_search_box_focused(strip)
        return strip


def main():
    unittest.main(verbosity=2)
