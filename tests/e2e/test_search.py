"""Searches through the system's default handler and through a chosen browser program."""
import os
import signal

from program import ProgramTestCase, main
from program_files import parse_settings, settings_lines
from session import poll

ENGINES = ["Test|http://search.example/find?q=|&from=e2e", "Other|http://other.example/?s=|"]


class SearchTest(ProgramTestCase):
    desktop_name = "search"

    def choose_website(self):
        """Picks the engine box's last entry with real input, then clicks into the search
        box."""
        self.d.choose_engine("Website")
        self.d.click(*self.d.centre(self.d.search_box()))

    def test_default_handler_gets_the_engine_address_and_the_history_the_query(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, ["older search"])
        d.start_strip()
        d.search("  tom & jerry's 2nd café.")
        self.assertEqual(d.wait_recorded(1), [
            "http://search.example/find?q=++tom+%26+jerry%27s+2nd+caf%E9%2E&from=e2e"])
        poll("the query on top of the history file", lambda: d.file("history.dat")
             == b"  tom & jerry's 2nd caf\xe9.\r\nolder search\r\n")
        poll("the query in the search box",
             lambda: d.search_box_text() == "  tom & jerry's 2nd café.")
        self.assertEqual(d.search_box_list(), ["  tom & jerry's 2nd café.", "older search"])

    def test_keyword_in_front_searches_its_engine_once(self):
        d = self.d
        d.prepare(settings_lines(DE="Test", LD="True"),
                  ENGINES + ["Google|http://www.google.com/search?q=|||keyword=gg"], [])
        self.d.start_strip()
        d.type_text("gg café")
        poll("the keyword's engine in the engine box", lambda: d.selected_engine() == "Google")
        d.key("Return")
        # The words alone, in Google's character set (Windows-1252).
        self.assertEqual(d.wait_recorded(1), ["http://www.google.com/search?q=caf%E9"])
        poll("the user's engine in the engine box again", lambda: d.selected_engine() == "Test")
        poll("the whole text in the history file",
             lambda: d.file("history.dat") == b"gg caf\xe9\r\n")
        self.assertEqual(d.search_box_text(), "gg café")
        # The remembered engine is still the user's.
        d.stop_program()
        self.assertEqual(parse_settings(d.file("seekstrip.ini"))["DE"], "Test")

    def test_website_item_opens_the_typed_text_itself(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        d.start_strip()
        self.assertEqual(d.selected_engine(), "Test")
        self.choose_website()
        address = "http://example.org/x?y=a+b&z=%41"
        d.search(address)
        self.assertEqual(d.wait_recorded(1), [address])
        poll("the address on top of the history file",
             lambda: d.file("history.dat") == address.encode() + b"\r\n")

    def test_chosen_browser_at_a_path_with_blanks_gets_the_address(self):
        d = self.d
        record = os.path.join(d.tmp, "records", "chosen.txt")
        browser = d.make_recorder(os.path.join(d.tmp, "My Browsers", "the browser"), record)
        d.prepare(settings_lines(DB="False", BP=browser, DE="Other"), ENGINES, [])
        d.start_strip()
        d.search("a b")
        self.assertEqual(d.wait_recorded(1, record), ["http://other.example/?s=a+b"])
        poll("the query in the history file", lambda: d.file("history.dat") == b"a b\r\n")
        self.assertEqual(d.recorded(), [], "the default handler must not be used")

    def test_chosen_browser_with_arguments_in_quotes(self):
        d = self.d
        record = os.path.join(d.tmp, "records", "chosen.txt")
        browser = d.make_recorder(os.path.join(d.tmp, "My Browsers", "the browser"), record)
        d.prepare(settings_lines(DB="False", BP=f'"{browser}" --new-window', DE="Test"),
                  ENGINES, [])
        d.start_strip()
        self.choose_website()
        # No shell sees the typed text: it arrives as one argument, blanks and ";" included.
        address = "http://a.example/x; touch injected"
        d.search(address)
        self.assertEqual(d.wait_recorded(2, record), ["--new-window", address])
        # The box catches up after the browser's start: the search listed first and shown.
        poll("the search listed and shown in the box",
             lambda: d.search_box_list() == [address] and d.search_box_text() == address)
        d.screenshot("after-chosen-browser-search")

    def test_last_engine_is_remembered_and_written_at_exit(self):
        d = self.d
        d.prepare(settings_lines(LD="True", DE="Test"), ENGINES, [])
        d.start_strip()
        d.click(*d.centre(d.engine_box()))
        d.wait_popup()
        d.key("Down")
        d.key("Return")
        poll("the engine Other to be selected", lambda: d.selected_engine() == "Other")
        d.click(*d.centre(d.search_box()))
        d.search("w")
        self.assertEqual(d.wait_recorded(1), ["http://other.example/?s=w"])
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)
        self.assertIn(b"\r\nDE|Other\r\n", d.file("seekstrip.ini"))


if __name__ == "__main__":
    main()
