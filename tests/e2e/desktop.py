"""A real X desktop for the end-to-end tests.

Desktop() starts, each on its own: Xvfb (1280x800x24, 96 DPI) on a free display, a private
D-Bus session bus with the accessibility bus, openbox and trayer (the notification area,
XEmbed system tray). It gives the tests a temporary HOME and XDG folders, a default handler
for http/https that records the addresses it gets, and the X tools (xdotool, xprop,
xwininfo, import). stop() ends every process it started, by process group, also when a
test fails.
"""

import atexit
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN_W, SCREEN_H, DPI = 1280, 800, 96
TWIPS_PER_PIXEL = 1440 // DPI
# Letters the tests type that the server's US keyboard map lacks.
EXTRA_KEYSYMS = ["eacute", "egrave", "udiaeresis"]
TIMEOUT = float(os.environ.get("SEEKSTRIP_E2E_TIMEOUT", "20"))


class HarnessError(AssertionError):
    pass


# Desktops still running when the test process ends (an interrupted run, a ctest timeout's
# SIGTERM) are stopped on the way out, so no X server or bus outlives its test.
_running = set()


def _stop_all():
    for desktop in list(_running):
        desktop.stop()


def _on_signal(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")  # unittest lets this one through


atexit.register(_stop_all)
for _sig in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(_sig, _on_signal)


def poll(what, probe, timeout=TIMEOUT, interval=0.1):
    """Calls probe until it returns something truthy; fails with `what` after timeout."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
        except (subprocess.CalledProcessError, OSError, ValueError) as e:
            last = None
            err = e
        else:
            err = None
        if last:
            return last
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout:g}s waiting for {what}"
                               + (f" ({err})" if err else ""))
        time.sleep(interval)


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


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


def group_members(pgid):
    """Living (not zombie) processes of a process group, from /proc."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid and fields[0] not in ("Z", "X"):
            pids.append(int(entry))
    return pids


def twips_round(value):
    """Nearest whole number, an exact half to the even neighbour."""
    return round(Fraction(value))


class Desktop:
    def __init__(self, name):
        self.name = name
        self.procs = []          # (label, Popen), stopped in reverse order
        self.tmp = None
        self.env = None
        self.display = None
        self.program = None
        self._shot = 0

    # ----- life cycle -------------------------------------------------------------------
    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        _running.add(self)
        self.tmp = tempfile.mkdtemp(prefix=f"seekstrip-e2e-{self.name}-")
        d = lambda *p: os.path.join(self.tmp, *p)
        for sub in ("home", "config", "data/applications", "cache", "runtime", "logs",
                    "program", "records"):
            os.makedirs(d(sub), exist_ok=True)
        os.chmod(d("runtime"), 0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "XDG_", "DBUS_", "AT_SPI", "WAYLAND", "GTK_",
                                    "GIO_", "DESKTOP_SESSION", "SESSION_MANAGER"))}
        env.update({
            "HOME": d("home"), "XDG_CONFIG_HOME": d("config"), "XDG_DATA_HOME": d("data"),
            "XDG_CACHE_HOME": d("cache"), "XDG_RUNTIME_DIR": d("runtime"),
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share", "XDG_CONFIG_DIRS": "/etc/xdg",
            "XDG_SESSION_TYPE": "x11", "QT_QPA_PLATFORM": "xcb", "NO_AT_BRIDGE": "0",
            "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
        })
        env.pop("DISPLAY", None)
        self.env = env
        shots = os.environ.get("SEEKSTRIP_E2E_SHOTS")
        if shots and os.path.isdir(shots):  # this desktop's pictures of an earlier run
            for old in os.listdir(shots):
                if old.startswith(self.name + "-") and old.endswith(".png"):
                    os.remove(os.path.join(shots, old))
        self._start_x()
        self._start_dbus()
        self._start_atspi()
        self._start_wm()
        self._start_tray()
        self._install_default_handler()

    def stop(self):
        _running.discard(self)
        for label, p in reversed(self.procs):
            self._end(p)
        self.procs.clear()
        if self.tmp and not os.environ.get("SEEKSTRIP_E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)

    @staticmethod
    def _end(p, grace=5.0):
        """Ends a process and everything in its process group (what it started)."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(p.pid, sig)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + grace
            while time.monotonic() < deadline:
                if p.poll() is not None and not group_members(p.pid):
                    return
                time.sleep(0.05)
        p.poll()

    def spawn(self, label, argv, env=None, **kw):
        log = open(os.path.join(self.tmp, "logs", f"{label}.log"), "ab")
        p = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL,
                             stdout=kw.pop("stdout", log), stderr=log,
                             start_new_session=True, **kw)
        log.close()
        self.procs.append((label, p))
        return p

    def log(self, label):
        data = read_bytes(os.path.join(self.tmp, "logs", f"{label}.log")) or b""
        return data.decode("utf-8", "replace")

    def _start_x(self):
        r, w = os.pipe()
        self.spawn("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0",
                            f"{SCREEN_W}x{SCREEN_H}x24", "-dpi", str(DPI), "-nolisten",
                            "tcp", "-noreset"], pass_fds=(w,))
        os.close(w)
        buf = b""
        deadline = time.monotonic() + TIMEOUT
        os.set_blocking(r, False)
        while not buf.endswith(b"\n"):
            if time.monotonic() > deadline:
                raise HarnessError("Xvfb did not report its display: " + self.log("xvfb"))
            try:
                chunk = os.read(r, 64)
            except BlockingIOError:
                time.sleep(0.05)
                continue
            if not chunk:
                raise HarnessError("Xvfb ended: " + self.log("xvfb"))
            buf += chunk
        os.close(r)
        self.display = ":" + buf.decode().strip()
        self.env["DISPLAY"] = self.display
        poll("the X server", lambda: self.run(["xdpyinfo"], check=False).returncode == 0)
        # A grey desktop, so that the screenshots show the edges of the windows.
        self.run([sys.executable, os.path.join(HERE, "xutil.py"), "background", "0x8c8c8c"])
        self.run([sys.executable, os.path.join(HERE, "xutil.py"), "keysyms", *EXTRA_KEYSYMS])

    def _start_dbus(self):
        p = self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--print-address=1"], stdout=subprocess.PIPE)
        line = p.stdout.readline().decode().strip()
        p.stdout.close()
        if not line:
            raise HarnessError("dbus-daemon gave no address: " + self.log("dbus"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = line

    def _start_atspi(self):
        self.spawn("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        poll("the accessibility bus", lambda: self.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            check=False).stdout.find("boolean true") >= 0)

    def _start_wm(self):
        self.spawn("openbox", ["openbox", "--sm-disable"])
        poll("openbox", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.xprop_root())

    def _start_tray(self):
        # At the bottom, so that the strip's default place at the top stays free.
        self.spawn("trayer", ["trayer", "--edge", "bottom", "--align", "right",
                              "--SetDockType", "true", "--SetPartialStrut", "false",
                              "--widthtype", "request", "--height", "24",
                              "--transparent", "false", "--tint", "0xc0c0c0"])
        # trayer's panel (instance "panel", class "trayer") holds the docked icons.
        self.tray_window = poll("trayer's panel",
                                lambda: self.search(["--classname", "^panel$"]))[0]
        poll("the system tray selection", self.tray_selection_owned)

    def tray_selection_owned(self):
        out = self.run([sys.executable, os.path.join(HERE, "xutil.py"), "owner",
                        "_NET_SYSTEM_TRAY_S0"], check=False).stdout.strip()
        return out not in ("", "0")

    # ----- default handler and recorders -------------------------------------------------
    def make_recorder(self, path, record_file):
        """A program at `path` that appends each argument it gets, one per line."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                    + shlex.quote(record_file) + "; done\n")
        os.chmod(path, 0o755)
        return path

    def _install_default_handler(self):
        self.default_record = os.path.join(self.tmp, "records", "default-handler.txt")
        rec = self.make_recorder(os.path.join(self.tmp, "bin", "record-url"),
                                 self.default_record)
        with open(os.path.join(self.tmp, "data", "applications", "e2e-recorder.desktop"),
                  "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=E2E Recorder\n"
                    f"Exec={rec} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n"
                    "NoDisplay=true\n")
        with open(os.path.join(self.tmp, "config", "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=e2e-recorder.desktop\n"
                    "x-scheme-handler/https=e2e-recorder.desktop\n"
                    "text/html=e2e-recorder.desktop\n")

    def recorded(self, record_file=None):
        data = read_bytes(record_file or self.default_record)
        return [] if data is None else data.decode("utf-8").splitlines()

    def wait_recorded(self, count, record_file=None):
        return poll(f"{count} recorded address(es) in {record_file or self.default_record}",
                    lambda: (lambda r: r if len(r) >= count else None)(
                        self.recorded(record_file)))

    # ----- tools -------------------------------------------------------------------------
    def run(self, argv, check=True, **kw):
        return subprocess.run(argv, env=self.env, check=check, capture_output=True,
                              text=True, timeout=TIMEOUT, **kw)

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def search(self, args):
        r = self.run(["xdotool", "search", *args], check=False)
        return [int(w) for w in r.stdout.split()]

    def xprop_root(self):
        return self.run(["xprop", "-root"], check=False).stdout

    def xprop(self, wid, *props):
        return self.run(["xprop", "-id", str(wid), *props], check=False).stdout

    def geometry(self, wid):
        """(x, y, width, height, map state) of a window, absolute, from xwininfo."""
        out = self.run(["xwininfo", "-id", str(wid)]).stdout
        f = {}
        for line in out.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                f[k.strip()] = v.strip()
        return (int(f["Absolute upper-left X"]), int(f["Absolute upper-left Y"]),
                int(f["Width"]), int(f["Height"]), f["Map State"])

    def net_wm_state(self, wid):
        out = self.xprop(wid, "_NET_WM_STATE")
        return [] if "=" not in out else [s.strip() for s in out.split("=", 1)[1].split(",")]

    def window_type(self, wid):
        out = self.xprop(wid, "_NET_WM_WINDOW_TYPE")
        return out.split("=", 1)[1].strip() if "=" in out else ""

    def active_window(self):
        out = self.xprop_root()
        for line in out.splitlines():
            if line.startswith("_NET_ACTIVE_WINDOW(WINDOW)"):
                return int(line.split("#", 1)[1].split(",")[0], 16)
        return None

    def window_name(self, wid):
        r = self.run(["xdotool", "getwindowname", str(wid)], check=False)
        return r.stdout.rstrip("\n")

    def screenshot(self, label):
        out_dir = os.environ.get("SEEKSTRIP_E2E_SHOTS") or os.path.join(self.tmp, "shots")
        os.makedirs(out_dir, exist_ok=True)
        self._shot += 1
        path = os.path.join(out_dir, f"{self.name}-{self._shot:02d}-{label}.png")
        self.run(["import", "-window", "root", path])
        return path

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

    def start_program(self, binary=None, with_help=False):
        binary = binary or os.environ.get("SEEKSTRIP_BIN")
        if not binary or not os.path.exists(binary):
            raise HarnessError(f"SEEKSTRIP_BIN does not name the program: {binary!r}")
        # The program keeps its files beside its executable: give it a folder of its own.
        target = self.program_file(os.path.basename(binary))
        if not os.path.exists(target):
            shutil.copy2(binary, target)
        if with_help:  # the help page travels with the program, as in the build folder
            shutil.copy2(os.path.join(os.path.dirname(binary), "help.html"),
                         self.program_file("help.html"))
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.program = self.spawn("seekstrip", [target], env=env, cwd=self.tmp)
        return self.program

    def stop_program(self):
        if self.program is not None:
            self._end(self.program)
            self.procs = [(l, p) for l, p in self.procs if p is not self.program]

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
                         "name": self.window_name(wid), "type": self.window_type(wid)})
        return wins

    def strip_window(self, viewable=True):
        """The strip: the program's wide, low top-level window that is no dialog or menu."""
        def find():
            for win in self.program_windows():
                if ("DIALOG" in win["type"] or "MENU" in win["type"] or win["h"] > 80
                        or win["w"] < 300):
                    continue
                if viewable and win["state"] != "IsViewable":
                    continue
                return win
            return None
        return poll("the strip's window", find)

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
            for win in self.program_windows():
                if win["state"] == "IsViewable":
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

    def open_icon_menu(self, icon):
        """Right-clicks the program's notification-area icon; the items of the menu that
        opens, as open_menu gives them.

        Under the sanitizer build a right click made just after the icon docked once in a
        while opened no menu (the tip showed instead; one of 72 repeated runs here): a
        person clicks again, and so does this, saying so on stderr."""
        x, y = icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2
        self.click(x, y, button=3)
        try:
            self.wait_popup(timeout=5)
        except HarnessError:
            print("harness: no menu after a right click on the icon; clicking again",
                  file=sys.stderr)
            self.key("Escape")
            self.click(x, y, button=3)
        return self.open_menu()

    def strip_hidden(self, wid):
        return poll("the strip to be hidden", lambda: self.window_gone(wid))

    def minimize_through_menu(self, wid):
        """Hides the strip with its menu's Minimize, as a user does; returns the icons that
        the notification area then shows for the program."""
        self.click_control("label", "Search For", button=3)
        self.click(*self.centre(dict(self.open_menu())["Minimize"]))
        self.strip_hidden(wid)
        return poll("the strip's icon in the notification area", self.program_tray_icons)

    def tray_icons(self):
        """Client windows docked in trayer (the XEmbed icons), by their geometry."""
        out = self.run(["xwininfo", "-tree", "-id", str(self.tray_window)]).stdout
        icons = []
        for line in out.splitlines():
            line = line.strip()
            if line.startswith("0x") and ("child" not in line):
                wid = int(line.split()[0], 16)
                try:
                    x, y, w, h, state = self.geometry(wid)
                except (subprocess.CalledProcessError, KeyError, ValueError):
                    continue
                if state == "IsViewable" and w > 1 and h > 1:
                    icons.append({"id": wid, "x": x, "y": y, "w": w, "h": h})
        return icons

    def program_tray_icons(self):
        mine = set(self.search(["--pid", str(self.program.pid)]))
        return [i for i in self.tray_icons() if i["id"] in mine]

    def program_exited(self, timeout=TIMEOUT):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program did not end") from None

    # ----- controls and real input ------------------------------------------------------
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

    def move_mouse(self, x, y):
        # xdotool's --sync waits for a motion, which never comes when the pointer is there.
        loc = dict(kv.split(":") for kv in self.xdotool("getmouselocation").split()[:2])
        if (int(loc["x"]), int(loc["y"])) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1, repeat=1):
        self.move_mouse(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def click_control(self, role, name=None, button=1, repeat=1):
        self.click(*self.centre(self.control(role, name)), button=button, repeat=repeat)

    def drag(self, x, y, dx, dy, steps=10):
        """A real left-button drag from (x, y) by (dx, dy), moving in steps."""
        self.move_mouse(x, y)
        self.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.move_mouse(x + dx * i // steps, y + dy * i // steps)
            time.sleep(0.03)
        self.xdotool("mouseup", 1)

    def type_text(self, text):
        self.xdotool("type", "--delay", 20, text)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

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
            self._end(listener, grace=1)
            listener.stdout.close()
        shown = [(i["name"], i) for i in items
                 if i["role"] == "menu item" and "visible" in i["states"]]
        self._menu_window = popup["id"]
        return shown

    def window_gone(self, wid):
        """True when the window is unmapped or destroyed."""
        try:
            return self.geometry(wid)[4] != "IsViewable"
        except subprocess.CalledProcessError:
            return True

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
        same = lambda b: (b["title"], b["text"]) == (box["title"], box["text"])
        poll("the box to close", lambda: not any(map(same, self.message_boxes())))

    def answer_box(self, title, key="Return"):
        """Presses a box's default button with a real key press on its window."""
        win = self.box_window(title)
        self.xdotool("windowactivate", "--sync", win["id"])
        self.xdotool("key", "--clearmodifiers", key)
        poll("the box to close", lambda: not self.message_boxes())

    # ----- twips -------------------------------------------------------------------------
    @staticmethod
    def default_left(strip_width_px):
        """The default LeftPos for a strip this many pixels wide on this screen."""
        s = SCREEN_W * TWIPS_PER_PIXEL
        w = strip_width_px * TWIPS_PER_PIXEL
        return twips_round(Fraction(s - w) * Fraction(4, 5))


class ProgramTestCase(unittest.TestCase):
    """One desktop per test file; every test starts the program in an empty folder."""

    desktop_name = "e2e"

    @classmethod
    def setUpClass(cls):
        cls.d = Desktop(cls.desktop_name)
        try:
            cls.d.start()
        except BaseException:
            cls.d.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.d.stop()

    def setUp(self):
        self.d.fresh_program()
        self.addCleanup(self._after)

    def _after(self):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        failed = result is not None and any(
            test is self for test, _ in result.failures + result.errors)
        if failed and self.d.display:
            try:
                print("screenshot of the failure:", self.d.screenshot("failed-" + self._testMethodName))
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
