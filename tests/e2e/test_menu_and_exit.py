"""The strip's pop-up menu, and leaving the program by its Exit item or by SIGTERM."""
import signal

from program import ProgramTestCase, main
from program_files import settings_lines
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]
HELP_QUESTION = ("You will be able to access the online help at the Seekstrip website.  "
                 "Click Yes to continue to the Seekstrip website.")
MENU = ["Options...", "Minimize", "Online Help...", "About...", "Exit"]


class MenuAndExitTest(ProgramTestCase):
    desktop_name = "menu-exit"

    def prepared(self):
        lines = settings_lines(L=-150, T=750, SM="False", LD="True", BP="/x|y z", DE="Test")
        self.d.prepare(lines + ["junk line"], ENGINES, [])
        return "".join(line + "\r\n" for line in lines).encode("cp1252")

    def test_menu_items_and_exit_writes_settings_and_ends(self):
        d = self.d
        expected = self.prepared()
        d.start_strip()
        items = d.open_strip_menu()
        self.assertEqual([n for n, _ in items], MENU)
        d.screenshot("strip-menu")
        d.click(*d.centre(dict(items)["Exit"]))
        self.assertEqual(d.program_exited(), 0)
        self.assertEqual(d.file("seekstrip.ini"), expected)

    def test_online_help_answered_no_opens_nothing(self):
        d = self.d
        self.prepared()
        d.start_strip()
        d.click(*d.centre(dict(d.open_strip_menu("at"))["Online Help..."]))
        box = d.wait_message_box()
        self.assertEqual((box["title"], box["text"]), ("Seekstrip", HELP_QUESTION))
        self.assertEqual(sorted(box["buttons"]), ["No", "Yes"])
        d.click_box_button(box, "No")
        self.assertEqual(d.recorded(), [])
        self.assertIsNone(d.program.poll())
        d.strip_window()

    def ask_for_help(self):
        d = self.d
        d.click(*d.centre(dict(d.open_strip_menu("at"))["Online Help..."]))
        box = d.wait_message_box()
        self.assertEqual((box["title"], box["text"]), ("Seekstrip", HELP_QUESTION))
        d.click_box_button(box, "Yes")

    def test_online_help_answered_yes_opens_the_help_page_beside_the_program(self):
        d = self.d
        self.prepared()
        d.start_program(with_help=True)
        d.wait_search_box_focused(d.strip_window())
        self.ask_for_help()
        # GIO hands a local file to a handler as its path (or as its file:// address).
        page = d.program_file("help.html")
        self.assertIn(d.wait_recorded(1)[0], (page, "file://" + page))

    def test_online_help_without_its_page_says_so(self):
        d = self.d
        self.prepared()
        d.start_strip()
        self.ask_for_help()
        box = d.wait_message_box()
        self.assertEqual((box["title"], box["text"], box["buttons"]),
                         ("Seekstrip", "Error executing command!", ["OK"]))
        d.answer_box("Seekstrip")
        self.assertEqual(d.recorded(), [])

    def test_exit_with_options_and_about_open_closes_them_all(self):
        d = self.d
        expected = self.prepared()
        strip = d.start_strip()
        for item in ("Options...", "About..."):
            before = {w["id"] for w in d.program_windows() if w["state"] == "IsViewable"}
            d.click(*d.centre(dict(d.open_strip_menu())[item]))
            poll(f"the window of {item}", lambda: [
                w for w in d.program_windows() if w["state"] == "IsViewable"
                and w["id"] not in before and w["h"] > 80])
        d.screenshot("options-and-about")
        d.click(*d.centre(d.control("label", "Search For")), button=3)
        d.click(*d.centre(dict(d.open_menu())["Exit"]))
        self.assertEqual(d.program_exited(), 0)
        self.assertEqual(d.file("seekstrip.ini"), expected)
        self.assertTrue(d.window_gone(strip["id"]))

    def test_sigterm_writes_settings_and_ends(self):
        d = self.d
        expected = self.prepared()
        d.start_strip()
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)
        self.assertEqual(d.file("seekstrip.ini"), expected)

    def test_sigterm_while_hidden_writes_settings_and_removes_the_icon(self):
        d = self.d
        self.prepared()
        strip = d.start_strip()
        icon = d.minimize_through_menu(strip["id"])[0]
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)
        poll("the icon to go", lambda: d.window_gone(icon["id"]))
        self.assertNotIn(b"junk", d.file("seekstrip.ini"))


if __name__ == "__main__":
    main()
