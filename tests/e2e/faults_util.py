"""Helpers for the fault and hostile-input tests: small file systems that are read-only or
full, the program started from a folder of the test's choosing, the file-error boxes read
off the desktop and counted, and the strip's menu."""
import os
import shlex
import shutil
import subprocess
import time

from session import TIMEOUT, HarnessError, as_user, poll

FILE_ERROR = "Seekstrip could not use the file "
PROGRAM_FILES = ("seekstrip.ini", "engines.dat", "history.dat")


def mount_tmpfs(test, folder, size):
    """A tmpfs of `size` at `folder`, unmounted when the test ends; skips the test where
    this machine does not let the test mount (not root, a container without the right)."""
    os.makedirs(folder, exist_ok=True)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=755", "tmpfs", folder],
                       capture_output=True, text=True)
    if r.returncode != 0:
        test.skipTest("cannot mount a tmpfs here: " + r.stderr.strip())
    test.addCleanup(unmount, folder)
    return folder


def remount_read_only(folder):
    subprocess.run(["mount", "-o", "remount,ro", folder], check=True, capture_output=True)


def unmount(folder):
    for _ in range(50):  # the program may still be ending
        if subprocess.run(["umount", folder], capture_output=True).returncode == 0:
            return
        time.sleep(0.1)
    subprocess.run(["umount", "-l", folder], capture_output=True)


def fill_up(folder):
    """Fills the file system holding `folder` until a write fails for want of space."""
    path = os.path.join(folder, "filler")
    with open(path, "wb", buffering=0) as f:
        while True:
            try:
                f.write(b"\0" * 1024)
            except OSError:
                break
    # Nothing more fits, not even one byte of a new file.
    try:
        with open(os.path.join(folder, "probe"), "wb", buffering=0) as f:
            f.write(b"x")
        raise HarnessError("the file system is not full")
    except OSError:
        pass
    finally:
        if os.path.exists(os.path.join(folder, "probe")):
            os.remove(os.path.join(folder, "probe"))
    return path


def give_handler(d, config_home):
    """The desktop's default handler for http also in another XDG_CONFIG_HOME."""
    os.makedirs(config_home, exist_ok=True)
    shutil.copy2(os.path.join(d.tmp, "config", "mimeapps.list"), config_home)


def snapshot(folder):
    """name -> bytes of every file in a folder (folders inside it are left out)."""
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


class BoxCounter:
    """Answers the program's message boxes as they come and keeps what they said."""

    def __init__(self, d):
        self.d = d
        self.seen = []   # (title, text) in the order they came

    def file_boxes(self):
        return [t for _, t in self.seen if t.startswith(FILE_ERROR)]

    def named(self, name):
        """The file-error boxes that name a file called `name`."""
        return [t for t in self.file_boxes()
                if t[len(FILE_ERROR):].split("\n", 1)[0].rstrip(".").endswith("/" + name)]

    def answer_until(self, what, probe, timeout=TIMEOUT):
        """Answers the boxes that come until probe() gives something truthy; returns it.
        (A box is modal: what the program does after it waits for the answer.)"""
        deadline = time.monotonic() + timeout
        while True:
            found = probe()
            if found:
                return found
            boxes = self.d.message_boxes()
            if boxes:
                box = boxes[0]
                self.seen.append((box["title"], box["text"]))
                self.d.click_box_button(box, box["buttons"][0])
                continue
            if time.monotonic() > deadline:
                raise HarnessError(f"timed out after {timeout:g}s waiting for {what}")
            time.sleep(0.2)

    def recorded(self, count, record_file=None):
        """Answers boxes until `count` addresses are recorded; returns the records."""
        return self.answer_until(f"{count} recorded address(es)", lambda: (
            lambda r: r if len(r) >= count else None)(self.d.recorded(record_file)))

    def answer_all(self, settle=1.5):
        """Answers every box that shows up until none has come for `settle` seconds."""
        quiet_since = time.monotonic()
        while time.monotonic() - quiet_since < settle:
            if self.d.program.poll() is not None:
                break
            try:
                boxes = self.d.message_boxes()
                if not boxes:
                    time.sleep(0.2)
                    continue
                box = boxes[0]
                self.seen.append((box["title"], box["text"]))
                self.d.click_box_button(box, box["buttons"][0])
            except HarnessError:
                if self.d.program.poll() is None:
                    raise
                break  # the answer let the program end (an Exit waiting on the box)
            quiet_since = time.monotonic()
        return self.seen


def menu(d, caption):
    """Picks an item of the strip's menu (a right click on "Search For")."""
    d.click_control("label", "Search For", button=3)
    d.click(*d.centre(dict(d.open_menu())[caption]))
    d.menu_closed()


def focus_search_box(d):
    """Clicks into the search box, as a user does when the strip is no longer the active
    window (a browser or a box took the focus), and waits for the keyboard focus."""
    d.click(*d.centre(d.search_box()))
    d.wait_search_box_focused(d.strip_window())
    d.key("ctrl+a")  # the click put the cursor into the last search: type over it


def search(d, words):
    d.type_text(words)
    d.key("Return")


def program_ended(d, timeout=TIMEOUT):
    try:
        return d.program.wait(timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError("the program did not end") from None


def quiet(d, seconds=1.5):
    """Waits a while and asserts no message box came meanwhile (the program still runs)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        boxes = d.message_boxes()
        if boxes:
            raise AssertionError(f"unexpected message box: {boxes[0]['title']!r}: "
                                 f"{boxes[0]['text']!r}")
        time.sleep(0.2)


# ----- the program run as another user ---------------------------------------------------
class AsNobody:
    """Runs the program as `nobody` (when the test runs as root), with a home, XDG folders
    and a recording http handler of that user's own, in a tree every user may enter. The
    desktop's session and accessibility buses admit only their own user, so boxes are found
    and answered through X alone."""

    def __init__(self, d, root):
        import pwd
        self.d = d
        self.root = root
        self.told = []  # the boxes answered by answer_until
        pw = pwd.getpwnam("nobody")
        self.uid, self.gid = pw.pw_uid, pw.pw_gid
        os.chmod(root, 0o755)
        self.env = d.user_env(root, self.uid, self.gid)
        records = os.path.join(root, "records")
        os.makedirs(records, exist_ok=True)
        os.chown(records, self.uid, self.gid)
        self.record = os.path.join(records, "default-handler.txt")
        recorder = d.make_recorder(os.path.join(root, "tools", "record-url"), self.record)
        os.chmod(os.path.dirname(recorder), 0o755)
        apps = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(apps)
        with open(os.path.join(apps, "e2e-recorder.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=E2E Recorder\n"
                    f"Exec={recorder} %u\nMimeType=x-scheme-handler/http;\nNoDisplay=true\n")
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=e2e-recorder.desktop\n")
        for folder, _, names in os.walk(self.env["XDG_DATA_HOME"]):
            os.chown(folder, self.uid, self.gid)
            for n in names:
                os.chown(os.path.join(folder, n), self.uid, self.gid)
        os.chown(os.path.join(self.env["XDG_CONFIG_HOME"], "mimeapps.list"), self.uid, self.gid)

    def can_write(self, folder):
        return subprocess.run(self.argv(["test", "-w", folder])).returncode == 0

    def argv(self, argv):
        return as_user(self.uid, self.gid, argv)

    def start(self, binary):
        """Starts `binary` where it lies, as this user, in this user's environment."""
        return self.d.start_program(binary, in_place=True, env=self.env,
                                    wrapper=self.argv([]), cwd=self.root)

    def recorded(self):
        return self.d.recorded(self.record)

    def boxes(self):
        """The program's open boxes: its viewable windows titled Seekstrip that are not the
        strip (a dialog, or taller than the strip)."""
        if self.d.program.poll() is not None:
            return []
        return [w for w in self.d.program_windows()
                if w["state"] == "IsViewable" and w["name"] == "Seekstrip"
                and ("DIALOG" in w["type"] or w["h"] > 80)]

    def answer_until(self, what, probe):
        """Answers the program's boxes as they come (their windows kept in self.told) until
        probe() gives something truthy; returns it."""
        def step():
            for box in self.boxes():
                self.told.append(box["id"])
                self.answer(box)
            return probe()
        return poll(what, step)

    def search(self, strip, words):
        """Types a search into the strip's search box; returns the recorded addresses once
        the handler has recorded one more."""
        d = self.d
        if d.active_window() != strip["id"]:
            d.click(strip["x"] + 120, strip["y"] + strip["h"] // 2)  # the search box
            poll("the strip to be the active window", lambda: d.active_window() == strip["id"])
            d.key("ctrl+a")
        count = len(self.recorded()) + 1
        search(d, words)
        return self.answer_until(f"{count} recorded address(es)",
                                 lambda: len(self.recorded()) >= count and self.recorded())

    def answer(self, box):
        """Presses the box's default button (OK) with a real key on its window."""
        self.d.xdotool("windowactivate", "--sync", box["id"])
        self.d.xdotool("key", "--clearmodifiers", "Return")
        poll("the box to close", lambda: self.d.window_gone(box["id"]))


def make_argv_recorder(path, record_file):
    """A program that records its whole argument list: the count, then each argument,
    every field ended by a NUL byte, so that an argument holding a line break still shows
    as one argument."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> " + shlex.quote(record_file) + "\n")
    os.chmod(path, 0o755)
    return path


def argv_records(record_file):
    """[[argument, ...], ...] per start of an argv recorder."""
    try:
        with open(record_file, "rb") as f:
            fields = f.read().split(b"\0")[:-1]
    except FileNotFoundError:
        return []
    starts = []
    while fields:
        count = int(fields[0])
        starts.append([a.decode("utf-8") for a in fields[1:1 + count]])
        fields = fields[1 + count:]
    return starts


def put_on_clipboard(d, text):
    """Owns the clipboard with `text` (xclip, in the foreground until the desktop stops)."""
    path = os.path.join(d.tmp, "clipboard.txt")
    with open(path, "w", newline="") as f:
        f.write(text)
    d.spawn("xclip", ["xclip", "-quiet", "-selection", "clipboard", "-i", path])
    poll("the clipboard", lambda: subprocess.run(
        ["xclip", "-o", "-selection", "clipboard"], env=d.env, capture_output=True,
        timeout=TIMEOUT).stdout == text.encode())
