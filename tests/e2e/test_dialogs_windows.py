"""Exit with the options dialog and the About box open; pictures of the three dialogs."""
import os
import signal

from program import ProgramTestCase, main
from program_files import parse_settings, settings_lines
from dialogs import ABOUT, EDITOR, OPTIONS, TAB_CONTROLS
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]
PATH_BOX = ("Type the path of the web browser you wish to use or click Browse to look for "
            "it.  ")
FILE_DIALOG = "Open"


class DialogWindowsTest(ProgramTestCase):
    desktop_name = "dialogs-windows"

    def test_exit_with_options_and_about_open_closes_all_and_saves(self):
        d = self.d
        lines = settings_lines(L=1500, T=3000, SM="False", LD="True", BP="/x|y z", DE="Test")
        d.prepare(lines + ["junk line"], ENGINES, ["kept"])
        expected = "".join(line + "\r\n" for line in lines).encode("cp1252")
        d.start_strip()
        d.open_options()
        d.open_about()
        d.wait_window(OPTIONS)  # the About box did not replace it
        titles = sorted(w["name"] for w in d.program_windows() if w["state"] == "IsViewable")
        self.assertEqual(titles, [ABOUT, "Seekstrip", OPTIONS])
        d.screenshot("both-open")

        d.pick_menu_item("Exit")
        self.assertEqual(d.program_exited(), 0)
        self.assertEqual(d.file("seekstrip.ini"), expected)
        self.assertEqual(d.file("history.dat"), b"kept\r\n")
        for title in (OPTIONS, ABOUT):
            self.assertEqual(d.find_windows(["--name", f"^{title}$"]), [], title)

    def test_pictures_of_the_options_dialog_the_editor_and_the_about_box(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        d.start_strip()
        d.open_options()
        for tab in TAB_CONTROLS:
            d.options_tab(tab)
            d.window_shot(OPTIONS, "options-" + tab.lower().replace(" ", "-"))
        d.options_tab("Search Engines")
        d.click_in(OPTIONS, "push button", "Add new search engine")
        d.wait_window(EDITOR)
        d.window_shot(EDITOR, "editor")
        d.key("Escape")
        d.wait_window_gone(EDITOR)
        self.assertEqual(d.file("engines.dat"), ENGINES[0].encode() + b"\r\n")
        d.close_options_with_ok()

        d.open_about()
        self.assertEqual(d.dialog_control(ABOUT, "label", "Version 1.10")["name"], "Version 1.10")
        d.window_shot(ABOUT, "about")
        d.click_in(ABOUT, "push button", "OK")
        d.wait_window_gone(ABOUT)
        d.strip_window()

    def test_editor_over_the_options_makes_no_child_windows(self):
        # Every control is drawn into its dialog's one X window: a control that got a window
        # of its own would be a second "Seekstrip" window beside the dialog.
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        d.start_strip()
        d.open_options()
        d.options_tab("Search Engines")
        d.click_in(OPTIONS, "push button", "Add new search engine")
        d.wait_window(EDITOR)
        for title in (OPTIONS, EDITOR):
            self.assertEqual(d.child_windows(d.box_window(title)["id"]), [], title)
        d.key("Escape")
        d.wait_window_gone(EDITOR)
        self.assertEqual(d.child_windows(d.box_window(OPTIONS)["id"]), [], OPTIONS)
        d.close_options_with_ok()

    def test_close_box_keeps_what_applies_at_the_click_only(self):
        d = self.d
        d.prepare(settings_lines(AOT="True", SM="False", DE="Test"), ENGINES, [])
        strip = d.start_strip()
        poll("the strip to be topmost",
             lambda: "_NET_WM_STATE_ABOVE" in d.net_wm_state(strip["id"]))
        d.open_options()
        d.options_tab("Other Settings")
        d.click_in(OPTIONS, "check box", "Keep Seekstrip always on top")
        poll("the strip to stop being topmost at the click",
             lambda: "_NET_WM_STATE_ABOVE" not in d.net_wm_state(strip["id"]))
        d.click_in(OPTIONS, "check box", "Start Seekstrip minimized")
        poll("the box to be ticked",
             lambda: d.checked(OPTIONS, "check box", "Start Seekstrip minimized"))
        d.close_by_window_manager(OPTIONS)
        self.assertNotIn("_NET_WM_STATE_ABOVE", d.net_wm_state(strip["id"]))

        # Opened again: on its first tab, showing the kept value and not the lost one.
        d.open_options()
        d.dialog_control(OPTIONS, "push button", "Add new search engine")
        d.options_tab("Other Settings")
        self.assertFalse(d.checked(OPTIONS, "check box", "Keep Seekstrip always on top"))
        self.assertFalse(d.checked(OPTIONS, "check box", "Start Seekstrip minimized"))
        d.close_by_window_manager(OPTIONS)

        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)
        settings = parse_settings(d.file("seekstrip.ini"))
        self.assertEqual((settings["AOT"], settings["SM"]), ("False", "False"))

    def test_browse_picks_a_program_that_then_gets_the_searches(self):
        d = self.d
        folder = os.path.join(d.tmp, "My Browsers")
        record = os.path.join(d.tmp, "records", "chosen.txt")
        browser = d.make_recorder(os.path.join(folder, "the browser"), record)
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            f.write("not a program\n")
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        d.start_strip()
        d.open_options()
        d.options_tab("Other Settings")
        d.click_in(OPTIONS, "radio button", "Let me choose which web browser to use")
        d.wait_enabled(OPTIONS, "push button", "Browse...")

        # Cancel changes nothing.
        d.click_in(OPTIONS, "push button", "Browse...")
        d.wait_window(FILE_DIALOG)
        d.window_shot(FILE_DIALOG, "browse")
        d.click_in(FILE_DIALOG, "push button", "Cancel")
        d.wait_window_gone(FILE_DIALOG)
        self.assertEqual(d.dialog_text(OPTIONS, PATH_BOX), "")

        # The dialog lists programs only; the picked one's full path lands in the box.
        d.click_in(OPTIONS, "push button", "Browse...")
        d.wait_window(FILE_DIALOG)
        d.set_text(FILE_DIALOG, "File name:", folder)
        d.key("Return")
        poll("the folder's programs listed",
             lambda: d.file_dialog_names(FILE_DIALOG) == ["the browser"])
        d.set_text(FILE_DIALOG, "File name:", "the browser")
        d.key("Return")
        d.wait_window_gone(FILE_DIALOG)
        poll("the program's path in the box", lambda: d.dialog_text(OPTIONS, PATH_BOX) == browser)
        d.close_options_with_ok()
        settings = parse_settings(d.file("seekstrip.ini"))
        self.assertEqual((settings["DB"], settings["BP"]), ("False", browser))

        d.click(*d.centre(d.search_box()))
        d.type_text("a b")
        d.key("Return")
        self.assertEqual(d.wait_recorded(1, record), ["http://search.example/find?q=a+b"])
        self.assertEqual(d.recorded(), [], "the default handler must not be used")


if __name__ == "__main__":
    main()
