"""The program ended by the session while a box or a dialog is open, and browsers that
cannot be started."""
import os
import signal
import stat
import subprocess
import sys

from program import ProgramTestCase, main
from program_files import parse_settings, settings_lines
from session import TIMEOUT, poll

ENGINES = ["Test|http://search.example/find?q=|"]
BLANK = "You did not enter any words to search for."
NO_BROWSER = ("Seekstrip was unable to run the web browser.  Make sure you have the correct "
              "path to the web brwoser entered in the Options window.")
KEYS = ["T", "L", "SM", "DB", "AOT", "LD", "DCM", "BP", "DE"]
NO_ASSOCIATION = ("Seekstrip could not find a file association for {} on your system. You "
                  "should check that your browseris correctly installed and associated with "
                  "this type of file.")


class ProgramFaultsTest(ProgramTestCase):
    desktop_name = "faults-program"

    def assert_ended_like_exit(self, history):
        """Exit status 0, the settings file written anew (the extra line gone), the
        history as it was."""
        self.assertEqual(self.d.program_exited(), 0, self.d.log("seekstrip")[-2000:])
        settings = self.d.file("seekstrip.ini")
        self.assertNotIn(b"XYZ", settings)
        self.assertEqual(list(parse_settings(settings)), KEYS)
        self.assertEqual(self.d.file("history.dat"), history)

    def fresh_start(self):
        """A new start on settings with an extra line (gone once the file is written)."""
        self.d.fresh_program()
        self.d.prepare(settings_lines(DE="Test") + ["XYZ|1"], ENGINES, ["kept"])
        self.d.start_strip()

    def test_signal_while_a_message_box_is_open(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                d = self.d
                self.fresh_start()
                d.type_text("   ")
                d.key("Return")
                box = d.wait_message_box()
                self.assertEqual(box["text"], BLANK)
                d.program.send_signal(sig)
                self.assert_ended_like_exit(b"kept\r\n")

    def test_signal_while_the_options_dialog_is_open(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                d = self.d
                self.fresh_start()
                d.open_options()
                d.program.send_signal(sig)
                self.assert_ended_like_exit(b"kept\r\n")
                self.assertEqual(d.file("engines.dat"), b"Test|http://search.example/find?q=|\r\n")

    def test_signal_while_a_file_error_box_of_the_start_is_open(self):
        d = self.d
        d.prepare(settings_lines(DE="Test") + ["XYZ|1"], ENGINES)
        os.mkdir(d.program_file("history.dat"))
        d.start_program()
        box = d.wait_message_box()
        self.assertIn("history.dat", box["text"])
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0, d.log("seekstrip")[-2000:])
        # Ended like Exit once the start was done: the settings written anew.
        self.assertTrue(os.path.isdir(d.program_file("history.dat")))
        self.assertNotIn(b"XYZ", d.file("seekstrip.ini"))
        self.assertEqual(list(parse_settings(d.file("seekstrip.ini"))), KEYS)

    def test_browser_path_that_is_not_executable(self):
        d = self.d
        browser = os.path.join(d.tmp, "not-a-program")
        with open(browser, "w") as f:
            f.write("#!/bin/sh\ntouch " + os.path.join(d.tmp, "records", "ran") + "\n")
        os.chmod(browser, stat.S_IRUSR | stat.S_IWUSR | stat.S_IRGRP | stat.S_IROTH)
        d.prepare(settings_lines(DB="False", BP=browser, DE="Test"), ENGINES, ["older"])
        d.start_strip()
        d.search("still kept")
        # Any other failure to start than a missing browser is dropped without a message.
        poll("the search in the history file",
             lambda: d.file("history.dat") == b"still kept\r\nolder\r\n")
        d.assert_no_box(2)
        self.assertEqual(d.recorded(), [])
        self.assertEqual(os.listdir(os.path.join(d.tmp, "records")), [])
        d.focus_search_box()
        d.search("again")
        poll("the second search in the history file",
             lambda: d.file("history.dat") == b"again\r\nstill kept\r\nolder\r\n")
        d.assert_no_box(1)

    def test_browser_path_that_does_not_exist_or_is_a_folder(self):
        for kind in ("missing", "folder"):
            with self.subTest(kind=kind):
                d = self.d
                d.fresh_program()
                browser = os.path.join(d.tmp, "browsers", kind)
                if kind == "folder":
                    os.makedirs(browser, exist_ok=True)
                d.prepare(settings_lines(DB="False", BP=browser, DE="Test"), ENGINES, [])
                d.start_strip()
                boxes = d.box_counter()
                history = b""
                for words in ("one", "two"):
                    d.search(words)
                    boxes.answer_until("the box", lambda: boxes.seen)
                    boxes.answer_all(settle=1)
                    # One box per search, no more; the search is kept all the same.
                    self.assertEqual(boxes.seen, [("Seekstrip", NO_BROWSER)])
                    boxes.seen.clear()
                    history = words.encode() + b"\r\n" + history
                    self.assertEqual(d.file("history.dat"), history)
                    d.focus_search_box()
                self.assertEqual(d.recorded(), [], "the default handler must not be used")
                self.assertTrue(os.path.isdir(browser) if kind == "folder"
                                else not os.path.exists(browser))

    def test_desktop_without_any_http_handler(self):
        d = self.d
        # A desktop where nothing at all is registered: empty XDG folders, so that neither
        # the harness's recorder nor anything in /usr/share/applications can answer.
        bare = {}
        for var in ("XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"):
            bare[var] = os.path.join(d.tmp, "bare", var.lower())
            os.makedirs(bare[var], exist_ok=True)
        lookup = subprocess.run(
            [sys.executable, "-c", "import gi; gi.require_version('Gio', '2.0'); "
             "from gi.repository import Gio; "
             "print(Gio.AppInfo.get_default_for_uri_scheme('http'))"],
            env=dict(d.env, **bare), capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(lookup.stdout.strip(), "None", "GIO still finds a handler for http: "
                         + lookup.stdout + lookup.stderr)

        d.prepare(settings_lines(DE="Test"), ENGINES, ["older"])
        d.start_program(env_over=bare)
        d.wait_search_box_focused(d.strip_window())
        boxes = d.box_counter()
        history = b"older\r\n"
        for words, query in (("no handler", "no+handler"), ("again", "again")):
            d.search(words)
            boxes.answer_until("the box", lambda: boxes.seen)
            boxes.answer_all(settle=1)
            # One box per search, saying so in the program's words; the search is kept.
            self.assertEqual(boxes.seen, [("Browser Unavailable", NO_ASSOCIATION.format(
                "http://search.example/find?q=" + query))])
            boxes.seen.clear()
            history = words.encode() + b"\r\n" + history
            self.assertEqual(d.file("history.dat"), history)
            d.focus_search_box()  # the program runs on and takes the next search
        self.assertEqual(d.recorded(), [])


if __name__ == "__main__":
    main()
