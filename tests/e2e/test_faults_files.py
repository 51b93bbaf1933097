"""The program's files failing under it: a program folder it may not write to, a file that
is a folder, a full disk, files deleted while the strip is hidden. The program runs on,
says once per file what failed, and keeps what it held."""
import os
import shutil
import signal
import stat
import time

from program import ProgramTestCase, main
from program_files import (PROGRAM_FILES, TWIPS_PER_PIXEL, default_left, parse_settings,
                           settings_lines, write_crlf)
from messages import FILE_ERROR
from file_systems import fill_up, mount_tmpfs, remount_read_only, snapshot
from session import TIMEOUT, HarnessError, poll

ENGINES = ["Test|http://search.example/find?q=|", "Other|http://other.example/?s=|"]
ADDRESS = "http://search.example/find?q="


class FileFaultsTest(ProgramTestCase):
    desktop_name = "faults-files"

    def start_with_config(self, binary_folder, config_home):
        """Starts the program whose executable lies in a folder it cannot write to, so that
        its files live in `config_home`/seekstrip; waits for the strip."""
        self.d.start_program(folder=binary_folder, env_over={"XDG_CONFIG_HOME": config_home})
        strip = self.boxes.answer_until(
            "the strip", lambda: self.d.strip_window() if self.d.shown_strips() else None)
        self.d.wait_search_box_focused(strip)
        return strip

    def setUp(self):
        super().setUp()
        self.boxes = self.d.box_counter()

    def exit_by_menu(self, boxes):
        self.d.pick_menu_item("Exit")
        boxes.answer_all()
        self.assertEqual(self.d.program_exited(), 0)

    def end_by_signal(self, open_boxes):
        """Sends SIGTERM and waits for the end; returns the exit status and the file errors
        the program wrote to stderr meanwhile. `open_boxes()` lists the program's boxes, none
        of which may open after the signal (nobody may be there to answer it)."""
        d = self.d
        log_start = len(d.log("seekstrip"))
        d.program.send_signal(signal.SIGTERM)
        deadline = time.monotonic() + TIMEOUT
        while d.program.poll() is None:
            try:
                boxes = open_boxes()
            except HarnessError:  # it ended meanwhile
                break
            self.assertEqual(boxes, [], "a box after the signal")
            if time.monotonic() > deadline:
                raise HarnessError("the program did not end")
            time.sleep(0.1)
        errors = [line for line in d.log("seekstrip")[log_start:].splitlines()
                  if line.startswith("Seekstrip: ")]
        return d.program_exited(), errors

    def test_read_only_program_folder_and_config_folder(self):
        d = self.d
        ro = mount_tmpfs(self, os.path.join(d.tmp, "ro"), "256m")
        binary_folder = os.path.join(ro, "bin")
        config = os.path.join(ro, "config")
        folder = os.path.join(config, "seekstrip")
        os.makedirs(binary_folder)
        os.makedirs(folder)
        write_crlf(os.path.join(folder, "seekstrip.ini"), settings_lines(DE="Test") + ["XYZ|1"])
        write_crlf(os.path.join(folder, "engines.dat"), ENGINES)
        write_crlf(os.path.join(folder, "history.dat"), ["older"])
        d.give_handler(config)
        # The executable copied in before the folder locks; not started there, as a start
        # may get far enough to write its first files beside it before it is stopped.
        shutil.copy2(os.environ["SEEKSTRIP_BIN"], binary_folder)
        before = snapshot(folder)
        remount_read_only(ro)
        self.assertFalse(os.access(binary_folder, os.W_OK))

        boxes = self.boxes
        self.start_with_config(binary_folder, config)
        boxes.answer_all()
        d.search("first")
        self.assertEqual(boxes.recorded(1), [ADDRESS + "first"])
        boxes.answer_all()
        self.assertEqual(len(boxes.named("history.dat")), 1, boxes.seen)
        d.focus_search_box()
        d.search("second")
        self.assertEqual(boxes.recorded(2)[1], ADDRESS + "second")
        boxes.answer_all()
        # Both searches are still offered: the history in memory stayed.
        poll("both searches in the history box",
             lambda: d.search_box_list()[:3] == ["second", "first", "older"])
        self.exit_by_menu(boxes)

        for name in PROGRAM_FILES:
            self.assertLessEqual(len(boxes.named(name)), 1, boxes.seen)
        self.assertEqual(len(boxes.named("history.dat")), 1, boxes.seen)
        self.assertIn("history.dat", boxes.named("history.dat")[0])
        self.assertEqual(len(boxes.seen), len(boxes.file_boxes()), boxes.seen)
        # The history at the first search, the settings at Exit; nothing else, nothing twice.
        self.assertEqual([os.path.basename(t.split("\n")[0].rstrip("."))
                          for t in boxes.file_boxes()], ["history.dat", "seekstrip.ini"])
        self.assertEqual(snapshot(folder), before)
        self.assertEqual(os.listdir(binary_folder), ["seekstrip"])

    def test_program_folder_its_user_may_not_write_to(self):
        d = self.d
        if os.geteuid() != 0:
            self.skipTest("running the program as another user needs root")
        root = os.path.join(d.tmp, "nobody")
        os.makedirs(root)
        os.chmod(d.tmp, 0o755)  # so that nobody can reach the tree below it
        user = d.as_nobody(root)
        # Root's own folders: the executable's and the fallback beside the config home.
        binary_folder = os.path.join(root, "bin")
        os.makedirs(binary_folder)
        binary = shutil.copy2(os.environ["SEEKSTRIP_BIN"], binary_folder)
        folder = os.path.join(user.env["XDG_CONFIG_HOME"], "seekstrip")
        os.makedirs(folder, mode=0o755)
        write_crlf(os.path.join(folder, "seekstrip.ini"), settings_lines(DE="Test") + ["XYZ|1"])
        write_crlf(os.path.join(folder, "engines.dat"), ENGINES)
        write_crlf(os.path.join(folder, "history.dat"), ["older"])
        before = snapshot(folder)
        self.assertFalse(user.can_write(binary_folder))
        self.assertFalse(user.can_write(folder))

        user.start(binary)
        strip = d.strip_window()
        for words in ("first", "second"):
            self.assertEqual(user.search(strip, words)[-1], ADDRESS + words)
        time.sleep(1)
        self.assertEqual(user.boxes(), [])
        self.assertEqual(len(user.told), 1, "the history file is told of once")
        # The signal ends the program as Exit does, but tells of the settings file that
        # cannot be written on stderr: a logout does not wait for an answer.
        status, errors = self.end_by_signal(user.boxes)
        self.assertEqual(status, 0)
        self.assertEqual(errors, [f"Seekstrip: {folder}/seekstrip.ini: Permission denied"])
        self.assertEqual(len(user.told), 1)
        self.assertEqual(snapshot(folder), before)
        self.assertEqual(os.listdir(binary_folder), ["seekstrip"])

    def test_unreadable_file_is_never_saved_over(self):
        """A file that exists but that the program's user may not read, in a folder that
        user may write: the failed read is told once, saying that changes are not saved,
        and no search, Options, hiding, Exit or signal saves over the file."""
        d = self.d
        if os.geteuid() != 0:
            self.skipTest("running the program as another user needs root")
        os.chmod(d.tmp, 0o755)  # so that nobody can reach the tree below it
        for unreadable, ending in (("history.dat", "Exit"), ("engines.dat", "signal"),
                                   ("seekstrip.ini", "hiding and signal")):
            with self.subTest(unreadable=unreadable):
                root = os.path.join(d.tmp, "unread-" + unreadable)
                os.makedirs(root)
                user = d.as_nobody(root)
                binary_folder = os.path.join(root, "bin")  # root's: the user may not write
                os.makedirs(binary_folder)
                binary = shutil.copy2(os.environ["SEEKSTRIP_BIN"], binary_folder)
                folder = os.path.join(user.env["XDG_CONFIG_HOME"], "seekstrip")
                os.makedirs(folder, mode=0o755)
                os.chown(folder, user.uid, user.gid)
                write_crlf(os.path.join(folder, "seekstrip.ini"), settings_lines(DE="Test"))
                write_crlf(os.path.join(folder, "engines.dat"), ENGINES)
                write_crlf(os.path.join(folder, "history.dat"), ["older", "oldest"])
                os.chmod(os.path.join(folder, unreadable), 0)
                before = snapshot(folder)
                self.assertTrue(user.can_write(folder))

                user.start(binary)
                strip = user.answer_until("the strip", d.shown_strips)[0]
                if unreadable == "history.dat":
                    # The history is read once the strip shows: its box comes then.
                    user.answer_until("the history's box", lambda: user.told)
                    for words in ("first", "second"):
                        self.assertEqual(user.search(strip, words)[-1], ADDRESS + words)
                # Options saves the engines when it opens and the settings on OK.
                user.pick_by_key(strip, "o")
                options = user.answer_until("the options window", lambda: [
                    w for w in d.program_windows() if w["name"] == "Seekstrip Options"
                    and w["state"] == "IsViewable"])[0]
                d.xdotool("windowactivate", "--sync", options["id"])
                d.key("Return")
                # OK saves the settings: a refused save is told as it is refused.
                user.answer_until("the options window to close",
                                  lambda: d.window_gone(options["id"]))
                if ending == "Exit":
                    user.pick_by_key(strip, "x")
                    user.answer_until("the end", lambda: d.program.poll() is not None)
                    status = d.program_exited()
                else:
                    if ending == "hiding and signal":
                        user.pick_by_key(strip, "m")
                        user.answer_until("the strip to hide", lambda: d.window_gone(strip["id"]))
                    time.sleep(1)
                    status, errors = self.end_by_signal(user.boxes)
                    self.assertEqual(errors, [])
                self.assertEqual(status, 0)
                # Told at the read, and once more at the first save it refused; the file is
                # whole and no other file was left.
                self.assertEqual(len(user.told), 2, unreadable)
                self.assertEqual(snapshot(folder)[unreadable], before[unreadable])
                self.assertEqual(os.stat(os.path.join(folder, unreadable)).st_mode & 0o777, 0)
                self.assertEqual(sorted(os.listdir(folder)), sorted(PROGRAM_FILES))

    def test_signal_with_a_settings_file_that_cannot_be_written(self):
        # Also while the box of an Exit from the menu is open: that Exit has begun, and the
        # signal must not leave it waiting for the answer.
        for exit_box in (False, True):
            with self.subTest(exit_box=exit_box):
                d = self.d
                d.fresh_program()
                d.prepare(settings_lines(DE="Test"), ENGINES, ["older"])
                d.start_strip()
                d.search("kept")
                self.assertEqual(d.wait_recorded(1), [ADDRESS + "kept"])
                poll("the search in the history file",
                     lambda: d.file("history.dat") == b"kept\r\nolder\r\n")
                settings = d.program_file("seekstrip.ini")
                os.remove(settings)
                os.mkdir(settings)
                if exit_box:
                    d.pick_menu_item("Exit")
                    box = d.wait_message_box()
                    self.assertTrue(box["text"].startswith(FILE_ERROR + settings), box)
                    status, errors = self.end_by_signal(lambda: [])
                    self.assertEqual(errors, [], "told of once, in the box")
                else:
                    status, errors = self.end_by_signal(d.message_boxes)
                    self.assertEqual(errors, [f"Seekstrip: {settings}: "
                                              "Filename refers to a directory"])
                self.assertEqual(status, 0)
                # What could be written holds everything the program had.
                self.assertEqual(d.file("history.dat"), b"kept\r\nolder\r\n")
                self.assertEqual(d.file("engines.dat"),
                                 b"".join(e.encode() + b"\r\n" for e in ENGINES))
                self.assertTrue(os.path.isdir(settings))
                self.assertEqual(sorted(os.listdir(d.program_dir())),
                                 sorted(PROGRAM_FILES + ("seekstrip",)))

    def test_history_file_that_is_a_folder(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES)
        history = d.program_file("history.dat")
        os.mkdir(history)
        write_crlf(os.path.join(history, "inside"), ["kept"])
        boxes = self.boxes
        d.start_program()
        strip = boxes.answer_until("the strip", d.shown_strips)[0]
        d.wait_search_box_focused(strip)
        d.search("one")
        self.assertEqual(boxes.recorded(1), [ADDRESS + "one"])
        boxes.answer_all()
        d.focus_search_box()
        d.search("two")
        self.assertEqual(boxes.recorded(2)[1], ADDRESS + "two")
        boxes.answer_all()
        self.assertEqual(len(boxes.seen), 1, boxes.seen)
        self.assertEqual(len(boxes.named("history.dat")), 1, boxes.seen)
        poll("both searches in the history box",
             lambda: d.search_box_list()[:2] == ["two", "one"])
        self.exit_by_menu(boxes)
        self.assertEqual(len(boxes.seen), 1, boxes.seen)
        self.assertTrue(os.path.isdir(history))
        self.assertEqual(os.listdir(history), ["inside"])
        self.assertEqual(d.file("history.dat/inside"), b"kept\r\n")
        self.assertEqual(parse_settings(d.file("seekstrip.ini"))["DE"], "Test")

    def test_oversized_settings_file_searches_with_the_default_browser(self):
        """A settings file larger than any the program writes is refused: the strip runs on
        the first run's settings, so a search goes to the default browser, and the file is
        not saved over, not even at Exit."""
        d = self.d
        d.prepare(settings_lines(DE="Other", DB="False", BP="/nowhere/browser"), ENGINES)
        settings = d.program_file("seekstrip.ini")
        with open(settings, "r+b") as f:
            f.truncate(10 * 1024 * 1024)
        before = snapshot(d.program_dir())["seekstrip.ini"]
        boxes = self.boxes
        d.start_program()
        strip = boxes.answer_until("the strip", d.shown_strips)[0]
        d.wait_search_box_focused(strip)
        d.search("words")
        self.assertEqual(boxes.recorded(1), [ADDRESS + "words"])
        boxes.answer_all()
        self.assertEqual(len(boxes.named("seekstrip.ini")), 1, boxes.seen)
        self.exit_by_menu(boxes)
        self.assertEqual(snapshot(d.program_dir())["seekstrip.ini"], before)

    def test_history_linked_to_a_device_or_to_a_target_that_comes_later(self):
        """A save never replaces what a link names unless it is a regular file: a link to a
        device (root's doing) stays a link to the device; a link whose target is missing
        (a volume mounted later) counts as unreadable, so the target that appears meanwhile
        is not saved over with the new searches alone."""
        d = self.d
        for kind in ("device", "later"):
            if kind == "device" and os.geteuid() != 0:
                continue  # only root can make a device node
            with self.subTest(kind=kind):
                d.fresh_program()
                d.prepare(settings_lines(DE="Test"), ENGINES)
                target = os.path.join(d.tmp, f"target-{kind}")
                if kind == "device":
                    os.mknod(target, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
                os.symlink(target, d.program_file("history.dat"))
                boxes = d.box_counter()
                d.start_program()
                boxes.answer_until("the strip", d.shown_strips)
                # The history is read once the strip shows: its box may take the focus.
                boxes.answer_until("the history's box", lambda: boxes.named("history.dat"))
                if kind == "later":
                    write_crlf(target, ["mounted", "later"])
                d.focus_search_box()
                d.search("one")
                self.assertEqual(boxes.recorded(1), [ADDRESS + "one"])
                self.exit_by_menu(boxes)
                # The failed read, then the first save it refused.
                self.assertEqual(len(boxes.named("history.dat")), 2, boxes.seen)
                self.assertTrue(os.path.islink(d.program_file("history.dat")))
                if kind == "device":
                    self.assertTrue(stat.S_ISCHR(os.stat(target).st_mode))
                else:
                    self.assertEqual(d.file("history.dat"), b"mounted\r\nlater\r\n")
                os.remove(d.program_file("history.dat"))
                os.remove(target)

    def test_full_disk(self):
        d = self.d
        # The executable on a read-only file system, its files on a 64 KiB one.
        ro = mount_tmpfs(self, os.path.join(d.tmp, "robin"), "256m")
        small = mount_tmpfs(self, os.path.join(d.tmp, "small"), "64k")
        d.start_program(folder=ro)
        d.stop_program()
        remount_read_only(ro)
        folder = os.path.join(small, "seekstrip")
        os.makedirs(folder)
        d.give_handler(small)
        write_crlf(os.path.join(folder, "seekstrip.ini"), settings_lines(DE="Test"))
        write_crlf(os.path.join(folder, "engines.dat"), ENGINES)
        write_crlf(os.path.join(folder, "history.dat"), ["older"])

        boxes = self.boxes
        self.start_with_config(ro, small)
        before = snapshot(folder)
        filler = fill_up(folder)
        d.search("on a full disk")
        self.assertEqual(boxes.recorded(1), [ADDRESS + "on+a+full+disk"])
        boxes.answer_all()
        self.assertEqual(len(boxes.seen), 1, (boxes.seen, snapshot(folder).get("history.dat"),
                                              os.listdir(folder), d.log("seekstrip")))
        self.assertEqual(len(boxes.named("history.dat")), 1, boxes.seen)
        now = snapshot(folder)
        del now["filler"]
        self.assertEqual(now, before, "the old files must stay as they were")
        # No temporary file left behind either.
        self.assertEqual(sorted(os.listdir(folder)), sorted(PROGRAM_FILES + ("filler",)))

        # Space again: the next save writes everything the program held, the search made
        # on the full disk included, and tells nothing more.
        os.remove(filler)
        d.focus_search_box()
        d.search("later")
        self.assertEqual(boxes.recorded(2)[1], ADDRESS + "later")
        poll("the history file with every search", lambda: snapshot(folder)["history.dat"]
             == b"later\r\non a full disk\r\nolder\r\n")
        boxes.answer_all(settle=1)
        self.assertEqual(len(boxes.seen), 1, boxes.seen)
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)

    def test_file_size_limit(self):
        d = self.d
        # A file-size limit (ulimit -f) below the size of the next history file.
        history = [f"entry {i:05d}" for i in range(2000)]
        d.prepare(settings_lines(DE="Test"), ENGINES, history)
        before = snapshot(d.program_dir())
        limit = len(before["history.dat"]) + 8
        d.start_program(wrapper=["prlimit", f"--fsize={limit}", "--"])
        strip = d.strip_window()
        d.wait_search_box_focused(strip)
        boxes = self.boxes
        d.search("over the limit")
        self.assertEqual(boxes.recorded(1), [ADDRESS + "over+the+limit"])
        boxes.answer_all()
        self.assertEqual(len(boxes.named("history.dat")), 1, boxes.seen)
        self.assertEqual(len(boxes.seen), 1, boxes.seen)
        self.assertEqual({n: v for n, v in snapshot(d.program_dir()).items()
                          if n != "seekstrip"}, before)
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)

    def test_files_deleted_while_the_strip_is_hidden(self):
        d = self.d
        d.prepare(settings_lines(L=3000, T=1500, DE="Other", BP="/nowhere/browser"),
                  ENGINES, ["older"])
        strip = d.start_strip()
        poll("the strip at its stored place", lambda: d.geometry(strip["id"])[:2] == (200, 100))
        d.search("before")
        self.assertEqual(d.wait_recorded(1), ["http://other.example/?s=before"])
        poll("the search in the history file",
             lambda: d.file("history.dat") == b"before\r\nolder\r\n")
        width = d.geometry(strip["id"])[2]
        d.pick_menu_item("Minimize")
        d.strip_hidden(strip["id"])
        icon = poll("the strip's icon", d.program_tray_icons)[0]
        os.remove(d.program_file("history.dat"))
        os.remove(d.program_file("seekstrip.ini"))

        d.click(*d.centre(dict(d.open_icon_menu(icon))["Restore"]))
        shown = d.strip_window()
        # The settings take the first-run path: the default place and values, written whole.
        settings = poll("a new settings file", lambda: d.file("seekstrip.ini"))
        self.assertEqual(parse_settings(settings), parse_settings(b"".join(
            line.encode() + b"\r\n" for line in settings_lines(
                L=default_left(width), T=0, DE="Test"))))
        left = default_left(width) / TWIPS_PER_PIXEL
        poll("the strip at the default place", lambda: (lambda g: abs(g[0] - left) <= 1
                                                        and g[1] == 0)(d.geometry(shown["id"])))
        d.wait_search_box_focused(shown)
        d.assert_no_box(1)

        # The history in memory stayed; the next search writes all of it again.
        d.search("after")
        self.assertEqual(d.wait_recorded(2)[1], "http://other.example/?s=after")
        poll("the whole history in the new history file",
             lambda: d.file("history.dat") == b"after\r\nbefore\r\nolder\r\n")
        self.assertEqual(d.file("engines.dat"),
                         b"".join(e.encode() + b"\r\n" for e in ENGINES))


if __name__ == "__main__":
    main()
