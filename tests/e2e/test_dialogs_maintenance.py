"""The options dialog's Maintenance tab: reset the engine list, reset the strip's place,
clear the history, each confirmed on the real desktop."""
import signal

from program import ProgramTestCase, main
from program_files import TWIPS_PER_PIXEL, default_left, parse_settings, settings_lines
from dialogs import OPTIONS
from session import poll

CUSTOM = ["Mine|http://mine.example/?q=|&x=1"]
RESET_LIST = ("Are you sure you want to reset the search engine list?  All changes you have "
              "made will be permanently lost!")
RESET_POSITION = "Are you sure you want to reset Seekstrip to it's default position?"
CLEAR_HISTORY = "Are you sure you want to clear the search history?"
BUILT_IN = ["AltaVista", "Excite", "Google", "HotBot", "Lycos", "Yahoo"]


class MaintenanceTest(ProgramTestCase):
    desktop_name = "dialogs-maintenance"

    def maintenance(self):
        self.d.open_options()
        self.d.options_tab("Maintenance")

    def test_reset_list_writes_the_six_built_in_engines(self):
        d = self.d
        # The built-in lines as the program itself writes them on a first run.
        d.start_program()
        built_in = poll("the first run's engine file", lambda: d.file("engines.dat"))
        self.assertEqual(built_in.count(b"\r\n"), 6)
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)

        d.fresh_program()
        d.prepare(settings_lines(DE="Mine"), CUSTOM, [])
        d.start_strip()
        self.assertEqual(d.strip_engines(), ["Mine", "Website"])
        self.maintenance()
        d.click_in(OPTIONS, "push button", "Reset search engine list to defaults")
        d.confirm(RESET_LIST, "No")
        self.assertEqual(d.file("engines.dat"), b"Mine|http://mine.example/?q=|&x=1\r\n")
        self.assertEqual(d.strip_engines(), ["Mine", "Website"])

        d.click_in(OPTIONS, "push button", "Reset search engine list to defaults")
        d.confirm(RESET_LIST, "Yes")
        poll("the built-in engines in the engine file",
             lambda: d.file("engines.dat") == built_in)
        poll("the built-in engines in the strip's engine box",
             lambda: d.strip_engines() == BUILT_IN + ["Website"])
        d.options_tab("Search Engines")
        self.assertEqual(d.combo_items(OPTIONS, index=0)[1], BUILT_IN)
        d.close_options_with_ok()
        self.assertEqual(d.file("engines.dat"), built_in)

    def test_reset_position_moves_the_strip_and_saves_its_place(self):
        d = self.d
        d.prepare(settings_lines(L=3000, T=4500, DE="Mine"), CUSTOM, [])
        strip = d.start_strip()
        stored = (3000 // TWIPS_PER_PIXEL, 4500 // TWIPS_PER_PIXEL)
        poll("the strip at its stored place", lambda: d.geometry(strip["id"])[:2] == stored)
        self.maintenance()
        d.click_in(OPTIONS, "push button", "Reset position of Seekstrip to default")
        d.confirm(RESET_POSITION, "No")
        self.assertEqual(parse_settings(d.file("seekstrip.ini"))["L"], "3000")
        self.assertEqual(d.geometry(strip["id"])[:2], (200, 300))

        d.click_in(OPTIONS, "push button", "Reset position of Seekstrip to default")
        d.confirm(RESET_POSITION, "Yes")
        left = default_left(d.geometry(strip["id"])[2])
        # Saved at once, before the dialog's OK, with every other setting as it was.
        expected = "".join(line + "\r\n" for line in settings_lines(L=left, T=0, DE="Mine"))
        poll("the default place in the settings file",
             lambda: d.file("seekstrip.ini") == expected.encode("cp1252"))
        poll("the strip at its default place",
             lambda: d.geometry(strip["id"])[:2] == (left // TWIPS_PER_PIXEL, 0))
        d.window_shot(OPTIONS, "strip-reset")

    def test_clear_history_empties_the_file_and_the_search_box(self):
        d = self.d
        d.prepare(settings_lines(DE="Mine"), CUSTOM, ["first words", "second words"])
        d.start_strip()
        self.assertEqual(d.search_box_list(), ["first words", "second words"])
        self.maintenance()
        d.click_in(OPTIONS, "push button", "Clear search history")
        d.confirm(CLEAR_HISTORY, "No")
        self.assertEqual(d.file("history.dat"), b"first words\r\nsecond words\r\n")
        self.assertEqual(d.search_box_list(), ["first words", "second words"])

        d.click_in(OPTIONS, "push button", "Clear search history")
        d.confirm(CLEAR_HISTORY, "Yes")
        poll("an empty history file", lambda: d.file("history.dat") == b"")
        poll("an empty history box", lambda: d.search_box_list() == [])
        d.close_options_with_ok()
        self.assertEqual(d.file("history.dat"), b"")


if __name__ == "__main__":
    main()
