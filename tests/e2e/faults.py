"""The driver's methods for the program among other users and desktop state of the test's
making: the program run as `nobody` (AsNobody, made by as_nobody()), the default handler
given to another configuration folder, and text the test puts on the clipboard."""
import os
import pwd
import shutil
import subprocess

from session import TIMEOUT, as_user, poll


class FaultsDriver:
    def as_nobody(self, root):
        """An AsNobody whose folders lie below `root`."""
        return AsNobody(self, root)

    def give_handler(self, config_home):
        """The desktop's default handler for http also in another XDG_CONFIG_HOME."""
        os.makedirs(config_home, exist_ok=True)
        shutil.copy2(os.path.join(self.tmp, "config", "mimeapps.list"), config_home)

    def put_on_clipboard(self, text):
        """Owns the clipboard with `text` (xclip, in the foreground until the desktop stops)."""
        path = os.path.join(self.tmp, "clipboard.txt")
        with open(path, "w", newline="") as f:
            f.write(text)
        self.spawn("xclip", ["xclip", "-quiet", "-selection", "clipboard", "-i", path])
        poll("the clipboard", lambda: subprocess.run(
            ["xclip", "-o", "-selection", "clipboard"], env=self.env, capture_output=True,
            timeout=TIMEOUT).stdout == text.encode())


class AsNobody:
    """Runs the program as `nobody` (when the test runs as root), with a home, XDG folders
    and a recording http handler of that user's own, in a tree every user may enter. The
    desktop's session and accessibility buses admit only their own user, so boxes are found
    and answered through X alone."""

    def __init__(self, d, root):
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
        return self.d.box_windows()

    def answer_until(self, what, probe):
        """Answers the program's boxes as they come (their windows kept in self.told) until
        probe() gives something truthy; returns it."""
        def step():
            for box in self.boxes():
                self.told.append(box["id"])
                self.d.press_box_default(box)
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
        d.search(words)
        return self.answer_until(f"{count} recorded address(es)",
                                 lambda: len(self.recorded()) >= count and self.recorded())

    def pick_by_key(self, strip, key):
        """Opens the strip's menu from its label and picks an item by its access key: the
        other user's program is reached through X alone."""
        self.d.click(strip["x"] + 12, strip["y"] + strip["h"] // 2, button=3)
        self.d.wait_popup()
        self.d.key(key)
