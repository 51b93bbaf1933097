"""Searching without a trace on the real program: Shift+Delete in the search box's list,
the history setting off, and a search in the browser's private window."""
import os

from program import ProgramTestCase, main
from program_files import settings_lines
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]
NO_PRIVATE = ("Your default web browser offers no private window that Seekstrip can open, "
              "so nothing was opened.")


def file_id(path):
    """Which file the path names, and when it was last written: a save changes both."""
    status = os.stat(path)
    return status.st_ino, status.st_mtime_ns


class PrivateSearchingTest(ProgramTestCase):
    desktop_name = "private"

    def use_browser_with_private_action(self, private_exec="{private} --private-window %u"):
        """Makes a recording browser whose desktop entry has a new-private-window action the
        default handler of http and https; the session's own handler comes back afterwards.
        `private_exec` is that action's Exec line, {private} standing for its recorder."""
        d = self.d
        mimeapps = os.path.join(d.tmp, "config", "mimeapps.list")
        with open(mimeapps, "rb") as f:
            saved = f.read()

        def restore():
            with open(mimeapps, "wb") as f:
                f.write(saved)
        self.addCleanup(restore)
        record = os.path.join(d.tmp, "records", "private.txt")
        normal = d.make_recorder(os.path.join(d.tmp, "bin", "browser-normal"), d.default_record)
        private = d.make_recorder(os.path.join(d.tmp, "bin", "browser-private"), record)
        with open(os.path.join(d.tmp, "data", "applications", "e2e-private.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Private Browser\n"
                    f"Exec={normal} %u\n"
                    "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
                    "Actions=new-window;new-private-window;\n\n"
                    "[Desktop Action new-window]\nName=New Window\n"
                    f"Exec={normal} --new-window\n\n"
                    "[Desktop Action new-private-window]\nName=New Private Window\n"
                    "Exec=" + private_exec.format(private=private) + "\n")
        with open(mimeapps, "w") as f:
            f.write("[Default Applications]\nx-scheme-handler/http=e2e-private.desktop\n"
                    "x-scheme-handler/https=e2e-private.desktop\n")
        return record

    def test_shift_delete_takes_the_second_of_three_entries_out(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, ["first", "second", "third"])
        d.start_strip()
        d.key("alt+Down")  # the search box's own list
        d.wait_popup()
        d.key("Home", "Down")  # the second entry highlighted
        d.key("shift+Delete")
        poll("the second entry gone from the history file",
             lambda: d.file("history.dat") == b"first\r\nthird\r\n")
        d.wait_popup()  # the list is still open
        d.screenshot("list-after-shift-delete")
        d.key("Escape")
        poll("the list to show the first and the third",
             lambda: d.search_box_list() == ["first", "third"])
        self.assertEqual(d.recorded(), [])

    def test_with_the_history_off_a_search_leaves_the_file_alone(self):
        d = self.d
        d.prepare(settings_lines(DE="Test") + ["KH|False"], ENGINES, ["older"])
        history = d.program_file("history.dat")
        before = file_id(history)
        d.start_strip()
        d.type_text("not kept")
        d.key("Return")
        self.assertEqual(d.wait_recorded(1), ["http://search.example/find?q=not+kept"])
        self.assertEqual(d.search_box_list(), ["older"])
        self.assertEqual(file_id(history), before)
        self.assertEqual(d.file("history.dat"), b"older\r\n")

    def test_shift_enter_opens_the_private_action_and_keeps_nothing(self):
        d = self.d
        record = self.use_browser_with_private_action()
        d.prepare(settings_lines(DE="Test", LD="True"), ENGINES, ["older"])
        history = d.program_file("history.dat")
        before = file_id(history)
        d.start_strip()
        d.type_text("secret; $(id)")
        d.key("shift+Return")
        address = "http://search.example/find?q=secret%3B+%24%28id%29"
        self.assertEqual(d.wait_recorded(2, record), ["--private-window", address])
        # Shift+click on Search does the same.
        search = d.control("push button", "Search")
        d.move_mouse(*d.centre(search))
        d.xdotool("keydown", "shift")
        try:
            d.xdotool("click", 1)
        finally:
            d.xdotool("keyup", "shift")
        self.assertEqual(d.wait_recorded(4, record), ["--private-window", address] * 2)
        self.assertEqual(d.recorded(), [], "never a normal window")
        self.assertEqual(file_id(history), before)
        self.assertEqual(d.file("history.dat"), b"older\r\n")
        self.assertEqual(d.search_box_list(), ["older"])

    def test_a_private_action_through_a_shell_gets_the_address_whole(self):
        """A browser started by `sh -c "... %u"`: an engine's address with "&" and "$(...)" in
        it (a site's description may give one) reaches the browser whole, and nothing in it
        runs."""
        d = self.d
        record = self.use_browser_with_private_action(
            'sh -c "exec {private} --private-window %u"')
        marker = os.path.join(d.tmp, "marker")
        prefix = f"http://search.example/find?a=1&b=$(id>{marker})&q="
        d.prepare(settings_lines(DE="Shell"), [f"Shell|{prefix}|"], [])
        d.start_strip()
        d.type_text("words")
        d.key("shift+Return")
        self.assertEqual(d.wait_recorded(2, record), ["--private-window", prefix + "words"])
        self.assertFalse(os.path.exists(marker))
        self.assertEqual(d.recorded(), [], "never a normal window")

    def test_a_browser_without_a_private_window_is_told_and_nothing_starts(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, ["older"])
        d.start_strip()
        d.type_text("words")
        d.key("shift+Return")
        box = d.wait_message_box()
        self.assertEqual((box["title"], box["text"], box["buttons"]),
                         ("Private Window", NO_PRIVATE, ["OK"]))
        d.screenshot("no-private-window")
        d.answer_box("Private Window")
        self.assertEqual(d.recorded(), [])
        self.assertEqual(d.file("history.dat"), b"older\r\n")


if __name__ == "__main__":
    main()
