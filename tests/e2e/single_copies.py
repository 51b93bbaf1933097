"""Helpers for the tests of one Seekstrip per program folder: more starts of the program
(the same folder again, or a folder of its own), the strips of every copy on the display,
and a record of a program folder's files to show that a start left them alone."""
import os
import time
import shutil

from desktop import TIMEOUT, HarnessError, poll


def start_copy(d, folder, label):
    """Starts the program from its own copy in `folder`, as start_program does."""
    binary = os.environ.get("SEEKSTRIP_BIN")
    if not binary or not os.path.exists(binary):
        raise HarnessError(f"SEEKSTRIP_BIN does not name the program: {binary!r}")
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, os.path.basename(binary))
    if not os.path.exists(target):
        shutil.copy2(binary, target)
    env = dict(d.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    return d.spawn(label, [target], env=env, cwd=d.tmp)


def start_again(d):
    """A later start for the folder of the program under test; returns its exit status."""
    p = start_copy(d, d.program_dir(), "seekstrip-again")
    try:
        return p.wait(TIMEOUT)
    except Exception:
        raise HarnessError("the later start did not end:\n" + d.log("seekstrip-again")) from None


def folder_state(folder):
    """Every file of a folder: name -> (bytes, modification time in ns)."""
    state = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            state[name] = (f.read(), os.stat(path).st_mtime_ns)
    return state


def _is_seekstrip(pid):
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "seekstrip"
    except OSError:
        return False


def window_pid(d, wid):
    out = d.xprop(wid, "_NET_WM_PID")
    return int(out.split("=", 1)[1]) if "=" in out else None


def strips(d, pid=None):
    """The strips on the screen (of every running copy, or of one process): viewable,
    wide and low top-level windows of a Seekstrip process that are no dialog or menu."""
    found = []
    for wid in d.search(["--onlyvisible", "--name", "^Seekstrip$"]):
        owner = window_pid(d, wid)
        if owner is None or not _is_seekstrip(owner) or (pid is not None and owner != pid):
            continue
        try:
            x, y, w, h, state = d.geometry(wid)
        except Exception:
            continue
        kind = d.window_type(wid)
        if state == "IsViewable" and h <= 80 and w >= 300 and "DIALOG" not in kind \
                and "MENU" not in kind:
            found.append({"id": wid, "x": x, "y": y, "w": w, "h": h, "pid": owner})
    return found


def wait_strips(d, count, pid=None):
    return poll(f"{count} strip(s) on the screen",
                lambda: (lambda s: s if len(s) == count else None)(strips(d, pid)))


def stacking(d):
    """Client windows from bottom to top (_NET_CLIENT_LIST_STACKING)."""
    for line in d.xprop_root().splitlines():
        if line.startswith("_NET_CLIENT_LIST_STACKING(WINDOW)"):
            return [int(w.strip(), 16) for w in line.split("#", 1)[1].split(",")]
    return []


def docked_icons(d):
    """The icons docked in the notification area, of any program: trayer wraps each in a
    window of its own, which is left out (the icons' windows carry a WM_CLASS)."""
    return [i for i in d.tray_icons() if "WM_CLASS(STRING)" in d.xprop(i["id"], "WM_CLASS")]


def work_elsewhere(d, geometry):
    """Another program's window (xmessage) at `geometry` ("+X+Y"), clicked twice a moment
    apart, as a user working there: the window manager sees real input in it."""
    other = d.spawn("xmessage", ["xmessage", "-geometry", geometry, "-xrm",
                                 "*message.width: 600", "another program"])
    cover = poll("the other window",
                 lambda: d.search(["--onlyvisible", "--classname", "^xmessage$"]))[0]
    x, y, w, h, _ = d.geometry(cover)

    def clicked_active():
        # Again until it takes: a click before the window manager has taken the new
        # window in goes to the window without focusing it.
        d.click(x + w - 40, y + h - 10)
        try:
            return poll("the other window active", lambda: d.active_window() == cover,
                        timeout=2)
        except HarnessError:
            return None
    poll("the other window active after a click", clicked_active)
    time.sleep(1.5)
    d.click(x + w - 40, y + h - 10)
    return other, cover
