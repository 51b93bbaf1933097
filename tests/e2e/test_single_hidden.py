"""A later start for the same program folder brings back the strip hidden in the
notification area, and ends without touching the program's files."""
from program import ProgramTestCase, main
from program_files import settings_lines, write_crlf
from file_systems import folder_state
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]


class SingleHiddenTest(ProgramTestCase):
    desktop_name = "single-hidden"

    def assert_comes_back(self, place, before):
        d = self.d
        self.assertEqual(d.start_again(), 0)
        shown = d.strip_window()
        poll(f"the strip at {place}", lambda: d.geometry(shown["id"])[:2] == place)
        d.wait_search_box_focused(shown)
        poll("the icon to go", lambda: not d.docked_icons())
        self.assertEqual([s["id"] for s in d.wait_strips(1)], [shown["id"]])
        d.screenshot("back")
        # Neither the later start nor the restore wrote anything.
        self.assertEqual(folder_state(d.program_dir()), before)
        d.check_alive()

    def test_double_click_hide_then_start_again(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DCM="True", DE="Test"), ENGINES,
                  ["earlier search"])
        strip = d.start_strip()
        d.click_control("label", "Search For", repeat=2)
        d.strip_hidden(strip["id"])
        poll("the strip's icon in the notification area", d.program_tray_icons)
        self.assertEqual(len(d.docked_icons()), 1)
        self.assertEqual(d.strips(), [])
        before = folder_state(d.program_dir())
        self.assertEqual(set(before), {"seekstrip", "seekstrip.ini", "engines.dat",
                                       "history.dat"})
        self.assert_comes_back((300, 40), before)

    def test_minimize_from_the_menu_then_start_again_reads_the_settings_file(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        strip = d.start_strip()
        d.minimize_through_menu(strip["id"])
        self.assertEqual(len(d.docked_icons()), 1)
        # Restoring reads the settings file again: a place written there meanwhile is
        # where the strip comes back.
        write_crlf(d.program_file("seekstrip.ini"), settings_lines(L=1500, T=3000, DE="Test"))
        before = folder_state(d.program_dir())
        self.assert_comes_back((100, 200), before)

    def test_started_minimised_then_started_again(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, SM="True", DE="Test"), ENGINES, [])
        d.start_program()
        poll("the strip's icon in the notification area", d.program_tray_icons)
        self.assertEqual(d.strips(), [])
        before = folder_state(d.program_dir())
        self.assert_comes_back((300, 40), before)
        # Started once more while shown: still the one strip.
        self.assertEqual(d.start_again(), 0)
        self.assertEqual(len(d.wait_strips(1)), 1)
        self.assertEqual(d.docked_icons(), [])


if __name__ == "__main__":
    main()
