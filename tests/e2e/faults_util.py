"""Helpers for the fault and hostile-input tests: small file systems that are read-only or
full, the program started from a folder of the test's choosing, the file-error boxes read
off the desktop and counted, and the strip's menu."""
import os
import shutil
import subprocess
import time

from desktop import TIMEOUT, HarnessError, poll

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


def start_from(d, binary_folder, env_over=None):
    """Starts the program from a copy in `binary_folder` (made if missing)."""
    binary = os.environ.get("SEEKSTRIP_BIN")
    if not binary or not os.path.exists(binary):
        raise HarnessError(f"SEEKSTRIP_BIN does not name the program: {binary!r}")
    target = os.path.join(binary_folder, os.path.basename(binary))
    if not os.path.exists(target):
        shutil.copy2(binary, target)
    env = dict(d.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.update(env_over or {})
    d.program = d.spawn("seekstrip", [target], env=env, cwd=d.tmp)
    return d.program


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
