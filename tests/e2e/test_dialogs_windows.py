"""Exit with the options dialog and the About box open; pictures of the three dialogs."""
from desktop import main, settings_lines
from dialogs_util import ABOUT, EDITOR, OPTIONS, TAB_CONTROLS, DialogsTestCase

ENGINES = ["Test|http://search.example/find?q=|"]


class DialogWindowsTest(DialogsTestCase):
    desktop_name = "dialogs-windows"

    def test_exit_with_options_and_about_open_closes_all_and_saves(self):
        d = self.d
        lines = settings_lines(L=1500, T=3000, SM="False", LD="True", BP="/x|y z", DE="Test")
        d.prepare(lines + ["junk line"], ENGINES, ["kept"])
        expected = "".join(line + "\r\n" for line in lines).encode("cp1252")
        self.start()
        self.open_options()
        self.open_about()
        self.wait_window(OPTIONS)  # the About box did not replace it
        titles = sorted(w["name"] for w in d.program_windows() if w["state"] == "IsViewable")
        self.assertEqual(titles, [ABOUT, "Seekstrip", OPTIONS])
        d.screenshot("both-open")

        self.menu_item("Exit")
        self.assertEqual(d.program_exited(), 0)
        self.assertEqual(d.file("seekstrip.ini"), expected)
        self.assertEqual(d.file("history.dat"), b"kept\r\n")
        for title in (OPTIONS, ABOUT):
            self.assertEqual(d.search(["--name", f"^{title}$"]), [], title)

    def test_pictures_of_the_options_dialog_the_editor_and_the_about_box(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        self.start()
        self.open_options()
        for tab in TAB_CONTROLS:
            self.options_tab(tab)
            self.window_shot(OPTIONS, "options-" + tab.lower().replace(" ", "-"))
        self.options_tab("Search Engines")
        self.click(OPTIONS, "push button", "Add new search engine")
        self.wait_window(EDITOR)
        self.window_shot(EDITOR, "editor")
        d.key("Escape")
        self.wait_window_gone(EDITOR)
        self.close_options_with_ok()

        self.open_about()
        self.assertEqual(self.control(ABOUT, "label", "Version 1.10")["name"], "Version 1.10")
        self.window_shot(ABOUT, "about")
        self.click(ABOUT, "push button", "OK")
        self.wait_window_gone(ABOUT)
        d.strip_window()


if __name__ == "__main__":
    main()
