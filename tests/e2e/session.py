"""The X session the end-to-end tests run in.

Session(name) starts, each on its own: Xvfb (1280x800x24, 96 DPI) on a free display, a private
D-Bus session bus with the accessibility bus, openbox and trayer (the notification area,
XEmbed system tray); on request the StatusNotifierWatcher helper (sni_watcher.py).
Session(name, "mutter") starts GNOME's compositor instead of Xvfb, openbox and trayer:
headless mutter (1920x1080) with its XWayland, run as an unprivileged user with its own
session bus, and no notification area; the tests are X clients of that XWayland, and may
also move the pointer through the compositor itself (compositor_pointer). It gives
the tests a temporary HOME and XDG folders, a default handler for http/https that records
the addresses it gets, screenshots, real input through xdotool and the X tools (xprop,
xwininfo, import). Every process it starts is ended by its own PID and process group:
stop() ends them all, also when a test fails. The program under test is program.py's.
"""

import atexit
import glob
import os
import pwd
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SCREEN_W, SCREEN_H, DPI = 1280, 800, 96
MUTTER_SCREEN_W, MUTTER_SCREEN_H = 1920, 1080
# GNOME's compositor refuses to run as root; it runs as this user, whose own folders (home,
# runtime) the session makes.
MUTTER_USER = "nobody"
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


def end_process(p, grace=5.0):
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


def as_user(uid, gid, argv):
    """`argv` run as another user. setpriv executes it in place, so the process started is
    the program itself (its windows carry that process id)."""
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--", *argv]


class RemotePointer:
    """The pointer as the compositor's own input moves it, as a person's mouse does
    (remote_pointer.py): what a Wayland compositor does with it, XWayland's X clients see
    only through the compositor, as on a real desktop; XTEST input never passes there."""

    def __init__(self, process):
        self.process = process
        self.at = None  # where it was sent; unknown before the first move

    def send(self, command):
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().decode().strip()
        if answer != "ok":
            raise HarnessError(f"mutter refused {command!r}: {answer or 'no answer'}")

    def move_to(self, x, y):
        if self.at is None:
            # Only relative motion needs no screen-cast stream: the screen's corner, where
            # the pointer stops whatever the way, is the known place to start from.
            self.send("move -100000 -100000")
            self.at = (0, 0)
        self.send(f"move {x - self.at[0]} {y - self.at[1]}")
        self.at = (x, y)

    def drag(self, x, y, dx, dy, steps=10):
        """A left-button drag from (x, y) by (dx, dy), moving in steps."""
        self.move_to(x, y)
        time.sleep(0.1)
        self.send("button 1")
        for i in range(1, steps + 1):
            time.sleep(0.03)
            self.move_to(x + dx * i // steps, y + dy * i // steps)
        time.sleep(0.03)
        self.send("button 0")


class Session:
    def __init__(self, name, kind="openbox"):
        self.name = name
        self.kind = kind
        self.screen_w, self.screen_h = ((MUTTER_SCREEN_W, MUTTER_SCREEN_H) if kind == "mutter"
                                        else (SCREEN_W, SCREEN_H))
        self.tray_window = None
        self.procs = []          # (label, Popen), stopped in reverse order
        self.tmp = None
        self.env = None
        self.display = None
        self._shot = 0
        self._compositor_pointer = None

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

        def d(*p):
            return os.path.join(self.tmp, *p)
        for sub in ("home", "config", "data/applications", "cache", "runtime", "logs",
                    "records"):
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
            end_process(p)
        self.procs.clear()
        if self.tmp and not os.environ.get("SEEKSTRIP_E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)

    def end(self, label):
        """Ends the processes started under `label` (see spawn), each by its own PID."""
        for entry in [e for e in self.procs if e[0] == label]:
            end_process(entry[1])
            self.procs.remove(entry)

    def spawn(self, label, argv, env=None, **kw):
        log = open(os.path.join(self.tmp, "logs", f"{label}.log"), "ab")
        p = subprocess.Popen(argv, env=env or self.env, stdin=kw.pop("stdin", subprocess.DEVNULL),
                             stdout=kw.pop("stdout", log), stderr=log,
                             start_new_session=True, **kw)
        log.close()
        self.procs.append((label, p))
        return p

    def log(self, label):
        data = read_bytes(os.path.join(self.tmp, "logs", f"{label}.log")) or b""
        return data.decode("utf-8", "replace")

    def _start_x(self):
        if self.kind == "mutter":
            self._start_mutter()
            return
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

    def _start_mutter(self):
        """Headless mutter as MUTTER_USER; its XWayland becomes the session's display."""
        user = pwd.getpwnam(MUTTER_USER)
        os.chmod(self.tmp, 0o711)  # so that the user reaches its folders below
        home = os.path.join(self.tmp, "mutter-user")
        runtime = os.path.join(home, "runtime")
        for path in (home, runtime):
            os.makedirs(path, mode=0o700)
            os.chown(path, user.pw_uid, user.pw_gid)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        # Mutter's own session bus, where its remote-desktop interface is (remote_pointer).
        env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus("mutter-bus", lambda argv: as_user(
            user.pw_uid, user.pw_gid, argv), env)
        self.mutter_env = env
        self.spawn("mutter", as_user(user.pw_uid, user.pw_gid, [
            "mutter", "--headless", "--wayland",
            "--virtual-monitor", f"{self.screen_w}x{self.screen_h}"]), env=env)
        found = poll("mutter's X display", lambda: re.search(
            r"Using public X11 display (:\d+)", self.log("mutter")))
        self.display = found.group(1)
        self.env["DISPLAY"] = self.display
        # XWayland admits the clients that show the cookie mutter wrote for it.
        self.env["XAUTHORITY"] = poll("XWayland's authority file", lambda: glob.glob(
            os.path.join(runtime, ".mutter-Xwaylandauth.*")))[0]
        poll("the X server", lambda: self.run(["xdpyinfo"], check=False).returncode == 0)

    def _start_dbus(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus("dbus", lambda argv: argv)

    def _start_bus(self, label, run_as, env=None):
        """A session bus, its daemon started through run_as(argv); returns its address."""
        p = self.spawn(label, run_as(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      "--print-address=1"]), env=env, stdout=subprocess.PIPE)
        line = p.stdout.readline().decode().strip()
        p.stdout.close()
        if not line:
            raise HarnessError("dbus-daemon gave no address: " + self.log(label))
        return line

    def _start_atspi(self):
        self.spawn("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        poll("the accessibility bus", lambda: self.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            check=False).stdout.find("boolean true") >= 0)

    def _start_wm(self):
        if self.kind != "mutter":  # mutter is its own window manager
            # By hand, another X11 window manager in openbox's place (SEEKSTRIP_E2E_WM, a
            # command line: "kwin_x11"); the suite runs openbox.
            command = os.environ.get("SEEKSTRIP_E2E_WM", "openbox --sm-disable").split()
            self.spawn("openbox", command)
        poll("the window manager",
             lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.xprop_root())

    def _start_tray(self):
        if self.kind == "mutter":
            return  # GNOME shows no XEmbed notification area
        # At the bottom, so that the strip's default place at the top stays free.
        self.spawn("trayer", ["trayer", "--edge", "bottom", "--align", "right",
                              "--SetDockType", "true", "--SetPartialStrut", "false",
                              "--widthtype", "request", "--height", "24",
                              "--transparent", "false", "--tint", "0xc0c0c0"])
        # trayer's panel (instance "panel", class "trayer") holds the docked icons.
        self.tray_window = poll("trayer's panel",
                                lambda: self.find_windows(["--classname", "^panel$"]))[0]
        poll("the system tray selection", self.tray_selection_owned)

    def tray_selection_owned(self):
        out = self.run([sys.executable, os.path.join(HERE, "xutil.py"), "owner",
                        "_NET_SYSTEM_TRAY_S0"], check=False).stdout.strip()
        return out not in ("", "0")

    def start_sni_watcher(self):
        """A StatusNotifierWatcher on the session bus (as KDE Plasma and GNOME's AppIndicator
        extension have); returns its process, whose stdout gives each item registered, one
        per line, without blocking."""
        watcher = self.spawn("sni-watcher", [sys.executable, os.path.join(
            HERE, "sni_watcher.py")], env=dict(self.env, PYTHONUNBUFFERED="1"),
            stdout=subprocess.PIPE)
        if watcher.stdout.readline().strip() != b"ready":
            raise HarnessError("the StatusNotifierWatcher did not start: "
                               + self.log("sni-watcher"))
        os.set_blocking(watcher.stdout.fileno(), False)
        return watcher

    def user_env(self, root, uid, gid, own_bus=False):
        """The session's environment for another user: HOME and XDG folders of that user's
        own below `root`. The session's buses admit only their own user, so unless
        `own_bus` (the user is the session's) the bus address leads nowhere, which also
        keeps a program from starting a bus of its own through X11."""
        env = dict(self.env)
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"),
                         ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_RUNTIME_DIR", "runtime")):
            path = os.path.join(root, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            os.chown(path, uid, gid)
            env[var] = path
        if not own_bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(root, "no-bus")
        return env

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

    def gdbus_call(self, service, path, method, *args):
        """Calls a method on the session bus; its reply as gdbus prints it."""
        return self.run(["gdbus", "call", "--session", "--dest", service,
                         "--object-path", path, "--method", method, "--", *args]).stdout

    def xdotool(self, *args):
        return self.run(["xdotool", *map(str, args)]).stdout

    def find_windows(self, args):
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

    def wm_state(self, wid):
        """The ICCCM WM_STATE of a client window ("Normal", "Iconic"), or None."""
        out = self.xprop(wid, "WM_STATE")
        for line in out.splitlines():
            if "window state:" in line:
                return line.split(":", 1)[1].strip()
        return None

    def window_type(self, wid):
        out = self.xprop(wid, "_NET_WM_WINDOW_TYPE")
        return out.split("=", 1)[1].strip() if "=" in out else ""

    def window_role(self, wid):
        """The window's WM_WINDOW_ROLE, or "" when it has none."""
        out = self.xprop(wid, "WM_WINDOW_ROLE")
        return out.split("=", 1)[1].strip().strip('"') if "=" in out else ""

    def active_window(self):
        out = self.xprop_root()
        for line in out.splitlines():
            if line.startswith("_NET_ACTIVE_WINDOW(WINDOW)"):
                return int(line.split("#", 1)[1].split(",")[0], 16)
        return None

    def window_name(self, wid):
        r = self.run(["xdotool", "getwindowname", str(wid)], check=False)
        return r.stdout.rstrip("\n")

    def child_windows(self, wid):
        """The X windows directly inside a window, from xwininfo -children."""
        out = self.run(["xwininfo", "-children", "-id", str(wid)]).stdout
        return [int(line.split()[0], 16) for line in out.splitlines()
                if line.strip().startswith("0x")]

    def window_frame(self, wid):
        """The window manager's frame around a client window (title bar and all): openbox
        reparents the client, so the frame is the client's ancestor just below the root."""
        frame = wid
        while True:
            out = self.run(["xwininfo", "-tree", "-id", str(frame)]).stdout
            parent = root = None
            for line in out.splitlines():
                line = line.strip()
                if line.startswith("Root window id:"):
                    root = int(line.split()[3], 16)
                elif line.startswith("Parent window id:"):
                    parent = int(line.split()[3], 16)
            if parent is None or parent == root:
                return frame
            frame = parent

    def screenshot(self, label):
        out_dir = os.environ.get("SEEKSTRIP_E2E_SHOTS") or os.path.join(self.tmp, "shots")
        os.makedirs(out_dir, exist_ok=True)
        self._shot += 1
        path = os.path.join(out_dir, f"{self.name}-{self._shot:02d}-{label}.png")
        self.run(["import", "-window", "root", path])
        return path

    def tray_icons(self):
        """Client windows docked in trayer (the XEmbed icons), by their geometry."""
        if self.tray_window is None:
            return []  # a desktop without a notification area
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

    def window_gone(self, wid):
        """True when the window is unmapped or destroyed."""
        try:
            return self.geometry(wid)[4] != "IsViewable"
        except subprocess.CalledProcessError:
            return True

    # ----- real input ------------------------------------------------------------------
    def move_mouse(self, x, y):
        # xdotool's --sync waits for a motion, which never comes when the pointer is there.
        loc = dict(kv.split(":") for kv in self.xdotool("getmouselocation").split()[:2])
        if (int(loc["x"]), int(loc["y"])) != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def pointer_grabbed(self):
        """True while a client holds the pointer (a drag not let go of, for one)."""
        out = self.run([sys.executable, os.path.join(HERE, "xutil.py"), "grabbed", "pointer"])
        return out.stdout.strip() == "1"

    def click(self, x, y, button=1, repeat=1):
        self.move_mouse(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def drag(self, x, y, dx, dy, steps=10):
        """A real left-button drag from (x, y) by (dx, dy), moving in steps."""
        self.move_mouse(x, y)
        self.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.move_mouse(x + dx * i // steps, y + dy * i // steps)
            time.sleep(0.03)
        self.xdotool("mouseup", 1)

    def compositor_pointer(self):
        """On mutter: the pointer driven through the compositor's own input (see
        RemotePointer), started once for the session."""
        if self.kind != "mutter":
            raise HarnessError("only mutter takes input through its remote-desktop interface")
        if self._compositor_pointer is None:
            user = pwd.getpwnam(MUTTER_USER)
            process = self.spawn("remote-pointer", as_user(user.pw_uid, user.pw_gid, [
                sys.executable, os.path.join(HERE, "remote_pointer.py")]),
                env=dict(self.mutter_env, PYTHONUNBUFFERED="1"), stdin=subprocess.PIPE,
                stdout=subprocess.PIPE)
            if process.stdout.readline().strip() != b"ready":
                raise HarnessError("mutter's remote-desktop session did not start: "
                                   + self.log("remote-pointer"))
            self._compositor_pointer = RemotePointer(process)
        return self._compositor_pointer

    def type_text(self, text):
        self.xdotool("type", "--delay", 20, text)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)
