"""The program under test on the end-to-end tests' X session (session.py).

Desktop is the one driver of the tests: a Session that also knows the program. This file
holds its folder and files, the one way to start it (start_program), its windows and
stopping it; what drives or reads the running program comes as methods grouped by what
they drive, in files of those names, that Desktop inherits: the strip and its controls
(strip.py), pop-up menus (menus.py), the notification-area icon (tray.py), message boxes
(messages.py), the dialogs (dialogs.py), further copies of the program (copies.py), and the
program run as another user or with desktop state of the test's making (faults.py).
ProgramTestCase gives each test file one desktop and each test an empty program folder;
tests reach everything through its `d`.
"""

import json
import os
import shutil
import subprocess
import sys
import unittest

from copies import CopiesDriver
from dialogs import DialogsDriver
from faults import FaultsDriver
from menus import MenusDriver
from messages import MessagesDriver
from program_files import write_crlf
from session import HERE, TIMEOUT, HarnessError, Session, end_process, read_bytes
from strip import StripDriver
from tray import TrayDriver
from web import NETWORK_MODULE, WebDriver

# Qt speaks to the accessibility bus only when asked; the tests read the program through it.
ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}


class Desktop(StripDriver, MenusDriver, TrayDriver, MessagesDriver, DialogsDriver,
              CopiesDriver, FaultsDriver, WebDriver, Session):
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
        with_network: so does the network module, which the program loads on its first
                    request;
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
            if with_help:
                shutil.copy2(os.path.join(os.path.dirname(binary), "help.html"),
                             os.path.join(folder, "help.html"))
            if with_network:
                shutil.copy2(os.path.join(os.path.dirname(binary), NETWORK_MODULE),
                             os.path.join(folder, NETWORK_MODULE))
        if env is None:
            env = dict(self.env, **ACCESSIBLE)
        env = dict(env, **(env_over or {}))
        p = self.spawn(label, [*wrapper, target], env=env, cwd=cwd or self.tmp)
        if under_test:
            self.program = p
        return p

    def start_strip(self, **options):
        """Starts the program (options: those of start_program); returns its strip once it
        is shown and takes typed keys."""
        self.start_program(**options)
        strip = self.strip_window()
        self.wait_search_box_focused(strip)
        return strip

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
        for wid in self.find_windows(["--pid", str(self.program.pid)]):
            try:
                x, y, w, h, state = self.geometry(wid)
            except (subprocess.CalledProcessError, KeyError, ValueError):
                continue
            wins.append({"id": wid, "x": x, "y": y, "w": w, "h": h, "state": state,
                         "name": self.window_name(wid), "type": self.window_type(wid),
                         "role": self.window_role(wid)})
        return wins

    def program_exited(self, timeout=TIMEOUT):
        try:
            return self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("the program did not end") from None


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


def main():
    unittest.main(verbosity=2)
