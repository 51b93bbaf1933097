"""The strip's message boxes, found on the desktop, read and answered there."""
import os

from program import ProgramTestCase, main
from program_files import settings_lines


ENGINES = ["Test|http://search.example/find?q=|"]
BLANK = "You did not enter any words to search for."
NO_BROWSER = ("Seekstrip was unable to run the web browser.  Make sure you have the correct "
              "path to the web brwoser entered in the Options window.")


class MessagesTest(ProgramTestCase):
    desktop_name = "messages"

    def test_blank_query_says_so_and_changes_nothing(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, ["kept"])
        settings = d.file("seekstrip.ini")
        d.start_strip()
        d.type_text("   ")
        d.key("Return")
        box = d.wait_message_box()
        self.assertEqual((box["title"], box["text"], box["buttons"]), ("Seekstrip", BLANK, ["OK"]))
        d.screenshot("blank-query")
        d.answer_box("Seekstrip")
        self.assertEqual(d.file("history.dat"), b"kept\r\n")
        self.assertEqual(d.file("seekstrip.ini"), settings)
        self.assertEqual(d.recorded(), [])
        d.strip_window()  # still there and usable

    def test_browser_path_that_does_not_exist(self):
        d = self.d
        missing = os.path.join(d.tmp, "no such folder", "browser")
        d.prepare(settings_lines(DB="False", BP=missing, DE="Test"), ENGINES, ["older"])
        settings = d.file("seekstrip.ini")
        d.start_strip()
        d.type_text("still recorded")
        d.key("Return")
        box = d.wait_message_box()
        self.assertEqual((box["title"], box["text"], box["buttons"]),
                         ("Seekstrip", NO_BROWSER, ["OK"]))
        d.answer_box("Seekstrip")
        self.assertEqual(d.file("history.dat"), b"still recorded\r\nolder\r\n")
        self.assertEqual(d.file("seekstrip.ini"), settings)
        self.assertEqual(d.recorded(), [], "the default handler must not be used")

    def test_address_without_a_handler_names_the_address(self):
        d = self.d
        d.prepare(settings_lines(DE="Nowhere"), ["Nowhere|nosuchscheme://find?q=|&x=1"], [])
        d.start_strip()
        d.type_text("a b")
        d.key("Return")
        box = d.wait_message_box()
        self.assertEqual((box["title"], box["text"], box["buttons"]), ("Browser Unavailable", (
            "Seekstrip could not find a file association for nosuchscheme://find?q=a+b&x=1 on "
            "your system. You should check that your browseris correctly installed and "
            "associated with this type of file."), ["OK"]))
        d.answer_box("Browser Unavailable")
        self.assertEqual(d.file("history.dat"), b"a b\r\n")
        self.assertEqual(d.recorded(), [])


if __name__ == "__main__":
    main()
