"""The driver's methods for more than one copy of the program on the display: later starts
for the same folder, the strips of every copy, the windows' stacking order, another
program's window the user works in, the startup-notification messages on the root
window (RootMessages, made by root_messages()), and clients of the running copy's socket
that send a byte at a time (Dribblers, made by dribblers())."""
import ctypes
import os
import socket
import threading
import time

from session import TIMEOUT, HarnessError, poll
from strip import STRIP_ROLE


def _is_seekstrip(pid):
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "seekstrip"
    except OSError:
        return False


class CopiesDriver:
    def start_again(self, env=None, unset=()):
        """A later start for the folder of the program under test; returns its exit status.
        env: changes to the session's environment; unset: variables it starts without."""
        whole = {k: v for k, v in dict(self.env, **(env or {})).items() if k not in unset}
        p = self.start_program(label="seekstrip-again", env=whole, under_test=False)
        try:
            return p.wait(TIMEOUT)
        except Exception:
            raise HarnessError("the later start did not end:\n"
                               + self.log("seekstrip-again")) from None

    def window_pid(self, wid):
        out = self.xprop(wid, "_NET_WM_PID")
        return int(out.split("=", 1)[1]) if "=" in out else None

    def strips(self, pid=None):
        """The strips on the screen (of every running copy, or of one process): viewable
        windows of a Seekstrip process with the strip's role."""
        found = []
        for wid in self.find_windows(["--onlyvisible", "--name", "^Seekstrip$"]):
            owner = self.window_pid(wid)
            if (owner is None or not _is_seekstrip(owner)
                    or (pid is not None and owner != pid)):
                continue
            try:
                x, y, w, h, state = self.geometry(wid)
            except Exception:
                continue
            if state == "IsViewable" and self.window_role(wid) == STRIP_ROLE:
                found.append({"id": wid, "x": x, "y": y, "w": w, "h": h, "pid": owner})
        return found

    def wait_strips(self, count, pid=None):
        return poll(f"{count} strip(s) on the screen",
                    lambda: (lambda s: s if len(s) == count else None)(self.strips(pid)))

    def stacking(self):
        """Client windows from bottom to top (_NET_CLIENT_LIST_STACKING)."""
        for line in self.xprop_root().splitlines():
            if line.startswith("_NET_CLIENT_LIST_STACKING(WINDOW)"):
                return [int(w.strip(), 16) for w in line.split("#", 1)[1].split(",")]
        return []

    def work_elsewhere(self, geometry):
        """Another program's window (xmessage) at `geometry` ("+X+Y"), clicked twice a moment
        apart, as a user working there: the window manager sees real input in it."""
        def others():
            return self.find_windows(["--onlyvisible", "--classname", "^xmessage$"])
        earlier = set(others())  # left by an earlier test of the same desktop
        other = self.spawn("xmessage", ["xmessage", "-geometry", geometry, "-xrm",
                                        "*message.width: 600", "another program"])
        cover = poll("the other window", lambda: [w for w in others() if w not in earlier])[0]
        x, y, w, h, _ = self.geometry(cover)

        def clicked_active():
            # Again until it takes: a click before the window manager has taken the new
            # window in goes to the window without focusing it.
            self.click(x + w - 40, y + h - 10)
            try:
                return poll("the other window active", lambda: self.active_window() == cover,
                            timeout=2)
            except HarnessError:
                return None
        poll("the other window active after a click", clicked_active)
        time.sleep(1.5)
        self.click(x + w - 40, y + h - 10)
        return other, cover

    def type_in_other_window(self, words):
        """A GTK window of another program (zenity's entry, on X11) that the user types
        `words` into: GTK tells mutter the time of each key (_NET_WM_USER_TIME), as
        the user's last input. Returns the window."""
        def zenity_windows():
            return self.find_windows(["--onlyvisible", "--class", "^zenity$"])
        earlier = set(zenity_windows())
        other = self.spawn("zenity", ["zenity", "--entry", "--text", "another program"],
                           env=dict(self.env, GDK_BACKEND="x11"))
        win = poll("the other window",
                   lambda: [w for w in zenity_windows() if w not in earlier])[0]
        # mutter gives a new window the focus as it maps it. (An activation by xdotool would
        # carry no time, and mutter, busy on a loaded machine, would stamp it when it gets to
        # it: perhaps after the later start that the test means to come last.)
        poll("the other window active", lambda: self.active_window() == win)
        self.type_text(words)
        poll("the other window to have the typing", lambda: other.poll() is None and (
            "_NET_WM_USER_TIME" in self.xprop(win, "_NET_WM_USER_TIME_WINDOW")
            or "_NET_WM_USER_TIME(CARDINAL)" in self.xprop(win, "_NET_WM_USER_TIME")))
        return win

    def socket_path(self):
        """The running copy's socket in the session's runtime folder, named from the program
        folder's device and inode."""
        st = os.stat(self.program_dir())
        return os.path.join(self.env["XDG_RUNTIME_DIR"],
                            f"seekstrip-{st.st_dev:x}-{st.st_ino:x}.socket")

    def dribblers(self, count):
        """`count` clients of the running copy's socket, each sending a well-formed request a
        byte every 50 ms, and connecting again whenever the copy drops it, until stopped."""
        return Dribblers(self.socket_path(), count)

    def root_messages(self):
        """A RootMessages client on this desktop's display, listening from now on."""
        return RootMessages(self.display, self.env.get("XAUTHORITY"))


class Dribblers:
    REQUEST = b"come-forward\nDESKTOP_STARTUP_ID=slow_TIME1\n\n"

    def __init__(self, path, count):
        self.path, self.stop_event = path, threading.Event()
        self.connections = 0
        self.threads = [threading.Thread(target=self._run, daemon=True) for _ in range(count)]
        for t in self.threads:
            t.start()

    def _run(self):
        while not self.stop_event.is_set():
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
                try:
                    s.settimeout(2)
                    s.connect(self.path)
                    self.connections += 1
                    for byte in self.REQUEST:
                        if self.stop_event.wait(0.05):
                            return
                        s.send(bytes([byte]))
                    s.recv(8)
                except OSError:
                    pass  # dropped by the copy: again

    def stop(self):
        self.stop_event.set()
        for t in self.threads:
            t.join(5)


class RootMessages:
    """A client of the test's own on the display (Xlib through ctypes): it hears the
    startup-notification messages ("remove: ID=...") that programs send to the root
    window, and tells the X server's time, which a launcher's startup id carries."""

    PROPERTY_CHANGE_MASK = 1 << 22
    PROPERTY_NOTIFY, CLIENT_MESSAGE = 28, 33

    def __init__(self, display, xauthority=None):
        if xauthority:  # an X server that admits only the clients that show its cookie
            os.environ["XAUTHORITY"] = xauthority
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow", "XInternAtom"):
            getattr(x, name).restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_char_p, ctypes.c_int]
        for name in ("XPending", "XFlush", "XCloseDisplay"):
            getattr(x, name).argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise HarnessError(f"cannot open the display {display}")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.begin = x.XInternAtom(self.dpy, b"_NET_STARTUP_INFO_BEGIN", 0)
        self.more = x.XInternAtom(self.dpy, b"_NET_STARTUP_INFO", 0)
        self.stamp = x.XInternAtom(self.dpy, b"_SEEKSTRIP_E2E_TIME", 0)
        x.XSelectInput(self.dpy, self.root, self.PROPERTY_CHANGE_MASK)
        self.texts, self._pieces, self._times = [], {}, []

    def _drain(self):
        event = ctypes.create_string_buffer(192)  # an XEvent
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, event)
            raw = event.raw
            kind = int.from_bytes(raw[0:4], "little")
            if kind == self.PROPERTY_NOTIFY and int.from_bytes(raw[40:48], "little") == self.stamp:
                self._times.append(int.from_bytes(raw[48:56], "little"))
            elif kind == self.CLIENT_MESSAGE and int.from_bytes(raw[48:52], "little") == 8:
                # window at 32, message_type at 40, 20 bytes of text at 56
                sender = int.from_bytes(raw[32:40], "little")
                kind = int.from_bytes(raw[40:48], "little")
                if kind == self.begin:
                    self._pieces[sender] = raw[56:76]
                elif kind == self.more and sender in self._pieces:
                    self._pieces[sender] += raw[56:76]
                else:
                    continue
                if b"\0" in self._pieces[sender]:
                    text = self._pieces.pop(sender).split(b"\0", 1)[0]
                    self.texts.append(text.decode("latin-1"))

    def server_time(self):
        """The X server's time now (ms), from a property change of our own."""
        self.x.XChangeProperty(self.dpy, self.root, self.stamp, 31, 8, 0, b"t", 1)
        self.x.XFlush(self.dpy)

        def heard():
            self._drain()
            return self._times.pop() if self._times else None
        return poll("the X server's time", heard)

    def wait_text(self, text):
        def heard():
            self._drain()
            return text in self.texts or None
        return poll(f"the message {text!r} on the root window", heard)

    def close(self):
        self.x.XCloseDisplay(self.dpy)
