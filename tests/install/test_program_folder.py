"""Where the real program keeps its three files, started on the real X desktop: the
installed binary, whose bin/ folder it may not write to, under $XDG_CONFIG_HOME/seekstrip;
the portable binary, in a folder of its own, beside itself."""

import configparser
import os
import shutil
import signal
import subprocess
import unittest

from installtools import APP_ID, PROGRAM_FILES, RunAs, install_into, temp_root

from program import Desktop
from program_files import parse_settings
from session import poll


class ProgramFolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_as = RunAs()
        cls.root = temp_root("folder")
        cls.prefix = os.path.join(cls.root, "prefix")
        install_into(cls.prefix)
        cls.installed = os.path.join(cls.prefix, "bin", "seekstrip")
        cls.run_as.read_only(os.path.join(cls.prefix, "bin"))
        # Entering the desktop starts it, and stops what it started should that fail.
        cls.d = Desktop("install").__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.d.stop()
        os.chmod(os.path.join(cls.prefix, "bin"), 0o755)  # so that it can be removed
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        # Each start gets a home and XDG folders of its own, owned by the user it runs as.
        self.home = temp_root("home")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.env = self.d.user_env(self.home, self.run_as.uid, self.run_as.gid,
                                   own_bus=not self.run_as.as_root)
        self.config_folder = os.path.join(self.env["XDG_CONFIG_HOME"], "seekstrip")
        self.addCleanup(self.d.stop_program)

    def start(self, binary):
        """Starts `binary` on the desktop and waits until its strip is on the screen."""
        self.d.start_program(binary, in_place=True, env=self.env,
                             wrapper=self.run_as.argv([]), cwd=self.home)
        try:
            return self.d.strip_window()
        except AssertionError:
            raise AssertionError("the program did not show its strip:\n"
                                 + self.d.log("seekstrip")[-3000:]) from None

    def wait_files(self, folder):
        def written():
            return all(os.path.isfile(os.path.join(folder, n)) for n in PROGRAM_FILES)
        poll(f"the program's files in {folder}", written)

    def stop_and_check_settings(self, folder):
        """Ends the program as a logout would; its settings file is whole afterwards."""
        self.d.program.send_signal(signal.SIGTERM)
        self.assertEqual(self.d.program_exited(), 0, self.d.log("seekstrip")[-3000:])
        with open(os.path.join(folder, "seekstrip.ini"), "rb") as f:
            settings = parse_settings(f.read())
        self.assertEqual(list(settings), ["T", "L", "SM", "DB", "AOT", "LD", "DCM", "BP", "DE"])

    def test_installed_program_keeps_its_files_in_the_config_folder(self):
        bin_dir = os.path.dirname(self.installed)
        self.assertFalse(self.run_as.can_write(bin_dir), "the test's bin/ must be read-only")
        self.assertFalse(os.path.exists(self.config_folder))
        strip = self.start(self.installed)
        self.wait_files(self.config_folder)

        # Task bars and docks on X11 match a window to its desktop entry by its class.
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(self.prefix, "share", "applications", f"{APP_ID}.desktop"))
        wm_class = self.d.xprop(strip["id"], "WM_CLASS")
        self.assertIn(f'"{entry["Desktop Entry"]["StartupWMClass"]}"', wm_class.split(",")[-1])

        self.stop_and_check_settings(self.config_folder)
        self.assertEqual(sorted(os.listdir(self.config_folder)), sorted(PROGRAM_FILES))
        self.assertEqual(os.listdir(bin_dir), ["seekstrip"])

    def test_installed_program_without_xdg_config_home_uses_dot_config(self):
        # The usual desktop session sets no XDG_CONFIG_HOME; ~/.config does not exist yet.
        del self.env["XDG_CONFIG_HOME"]
        folder = os.path.join(self.env["HOME"], ".config", "seekstrip")
        self.start(self.installed)
        self.wait_files(folder)
        self.stop_and_check_settings(folder)
        self.assertEqual(sorted(os.listdir(folder)), sorted(PROGRAM_FILES))
        self.assertFalse(os.path.exists(self.config_folder))

    def test_portable_program_keeps_its_files_beside_itself(self):
        self.check_portable_copy(os.path.join(self.home, "portable"))

    def test_portable_program_in_a_folder_whose_name_is_not_utf8(self):
        # A folder named in another encoding (Latin-1 "\xe9"): the files stay beside the
        # program instead of moving to the config folder without a word.
        self.check_portable_copy(
            os.fsdecode(os.path.join(os.fsencode(self.home), b"portable-caf\xe9")))

    def check_portable_copy(self, folder):
        """A copy of the program in a folder of the user's own keeps its files beside
        itself and writes nothing into the config folder."""
        os.mkdir(folder)
        self.run_as.give(folder)
        self.assertTrue(self.run_as.can_write(folder))
        binary = shutil.copy2(os.environ["SEEKSTRIP_BIN"], folder)
        self.start(binary)
        self.wait_files(folder)
        self.stop_and_check_settings(folder)
        self.assertEqual(sorted(os.listdir(folder)), sorted(("seekstrip",) + PROGRAM_FILES))
        self.assertFalse(os.path.exists(self.config_folder))

    def test_copy_in_a_system_folder_run_as_root_writes_nothing_beside_itself(self):
        # Root may write into /usr/local/bin, yet a program there keeps its files in the
        # user's folder. The test's own folder stands in for /usr/local/bin in a mount
        # namespace of the program's own, so the system's folder is never touched.
        if os.geteuid() != 0:
            self.skipTest("only root may write into a system folder for programs")
        if subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode:
            self.skipTest("no private mount namespace can be made here")
        # Root's own home this time: with another user's, root keeps its files in its own.
        for folder, _, _ in os.walk(self.home):
            os.chown(folder, 0, 0)
        system_bin = temp_root("usr-local-bin")
        self.addCleanup(shutil.rmtree, system_bin, True)
        shutil.copy2(self.installed, system_bin)
        script = 'mount --bind "$0" /usr/local/bin && exec "$1"'
        self.d.start_program("/usr/local/bin/seekstrip", in_place=True, env=self.env,
                             wrapper=["unshare", "--mount", "--propagation", "private",
                                      "sh", "-c", script, system_bin], cwd=self.home)
        self.d.strip_window()
        self.wait_files(self.config_folder)
        self.stop_and_check_settings(self.config_folder)
        self.assertEqual(os.listdir(system_bin), ["seekstrip"])
        self.assertEqual(sorted(os.listdir(self.config_folder)), sorted(PROGRAM_FILES))

    def test_link_in_a_writable_folder_still_runs_as_installed(self):
        # A link such as ~/bin/seekstrip -> /usr/bin/seekstrip: the program's folder is the
        # real file's, so the files do not land in the link's folder.
        folder = os.path.join(self.home, "links")
        os.mkdir(folder)
        self.run_as.give(folder)
        link = os.path.join(folder, "seekstrip")
        os.symlink(self.installed, link)
        self.start(link)
        self.wait_files(self.config_folder)
        self.stop_and_check_settings(self.config_folder)
        self.assertEqual(os.listdir(folder), ["seekstrip"])

    def answer_boxes_until(self, what, probe):
        def step():
            # The other user's program is not on the desktop's accessibility bus.
            for box in self.d.box_windows():
                self.told.append(box)
                self.d.screenshot("folder-box")
                self.d.press_box_default(box)
            return probe()
        return poll(what, step)

    def test_portable_folder_others_may_write_to_is_not_trusted(self):
        # Another user plants, in a portable folder everyone may write to, a link to the
        # owner's notes as the history and a settings file naming their program as the
        # browser. The program keeps its files in the config folder instead, says why once,
        # and a search neither replaces the notes nor runs the planted program.
        if not self.run_as.as_root:
            self.skipTest("planting files as another user needs root")
        self.told = []
        folder = os.path.join(self.home, "shared")
        os.mkdir(folder)
        self.run_as.give(folder)
        os.chmod(folder, 0o1777)
        binary = shutil.copy2(os.environ["SEEKSTRIP_BIN"], folder)
        notes = os.path.join(self.home, "notes.txt")
        with open(notes, "wb") as f:
            f.write(b"my notes\n")
        self.run_as.give(notes)
        marker = os.path.join(self.home, "planted-ran")
        planted = os.path.join(self.home, "planted.sh")
        with open(planted, "w") as f:
            f.write(f"#!/bin/sh\ntouch {marker}\n")
        os.chmod(planted, 0o755)
        os.symlink(notes, os.path.join(folder, "history.dat"))  # root's: another user's
        with open(os.path.join(folder, "seekstrip.ini"), "wb") as f:
            f.write(f"DB|False\r\nBP|{planted}\r\n".encode())

        self.d.start_program(binary, in_place=True, env=self.env,
                             wrapper=self.run_as.argv([]), cwd=self.home)
        strip = self.answer_boxes_until("the strip", self.d.shown_strips)[0]
        self.assertEqual(len(self.told), 1, "told once why the folder is not used")
        self.wait_files(self.config_folder)
        self.d.click(strip["x"] + 120, strip["y"] + strip["h"] // 2)
        poll("the strip to be active", lambda: self.d.active_window() == strip["id"])
        self.d.type_text("planted")
        self.d.key("Return")

        def history():
            with open(os.path.join(self.config_folder, "history.dat"), "rb") as f:
                return f.read()
        poll("the search in the history", lambda: history() == b"planted\r\n")
        self.answer_boxes_until("no box", lambda: not self.d.box_windows())
        self.stop_and_check_settings(self.config_folder)
        with open(notes, "rb") as f:
            self.assertEqual(f.read(), b"my notes\n")
        self.assertFalse(os.path.exists(marker))
        self.assertTrue(os.path.islink(os.path.join(folder, "history.dat")))

    def test_upgrade_copies_the_files_kept_beside_an_installed_copy(self):
        # An earlier version kept its files beside an installed executable it could write
        # beside (root with a packaged copy, a user-writable prefix). This one copies them
        # into the empty config folder once, keeps the originals and says so.
        bin_dir = os.path.dirname(self.installed)
        os.chmod(bin_dir, 0o755)
        kept = {"seekstrip.ini": b"T|0\r\nL|0\r\nDE|Mine\r\n",
                "engines.dat": b"Mine|http://mine.example/?q=|\r\n",
                "history.dat": b"earlier\r\nsearches\r\n"}
        for name, data in kept.items():
            path = os.path.join(bin_dir, name)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, 0o600)
            self.run_as.give(path)
        self.told = []
        try:
            self.d.start_program(self.installed, in_place=True, env=self.env,
                                 wrapper=self.run_as.argv([]), cwd=self.home)
            self.answer_boxes_until("the strip", self.d.shown_strips)
            self.assertEqual(len(self.told), 1, "told once where the files came from")
            self.stop_and_check_settings(self.config_folder)
            with open(os.path.join(self.config_folder, "engines.dat"), "rb") as f:
                self.assertEqual(f.read(), kept["engines.dat"])
            with open(os.path.join(self.config_folder, "history.dat"), "rb") as f:
                self.assertEqual(f.read(), kept["history.dat"])
            for name, data in kept.items():
                with open(os.path.join(bin_dir, name), "rb") as f:
                    self.assertEqual(f.read(), data)
        finally:
            for name in kept:
                os.remove(os.path.join(bin_dir, name))
            self.run_as.read_only(bin_dir)


if __name__ == "__main__":
    unittest.main(verbosity=2)
