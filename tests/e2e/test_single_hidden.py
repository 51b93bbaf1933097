"""A later start for the same program folder brings back the strip hidden in the
notification area, and ends without touching the program's files."""
from program import ProgramTestCase, main, settings_lines, write_crlf
from session import poll
from single_copies import docked_icons, folder_state, start_again, strips, wait_strips

ENGINES = ["Test|http://search.example/find?q=|"]


class SingleHiddenTest(ProgramTestCase):
    desktop_name = "single-hidden"

    def assert_comes_back(self, place, before):
        d = self.d
        self.assertEqual(start_again(d), 0)
        shown = d.strip_window()
        poll(f"the strip at {place}", lambda: d.geometry(shown["id"])[:2] == place)
        d.wait_search_box_focused(shown)
        poll("the icon to go", lambda: not docked_icons(d))
        self.assertEqual([s["id"] for s in wait_strips(d, 1)], [shown["id"]])
        d.screenshot("back")
        # Neither the later start nor the restore wrote anything.
        self.assertEqual(folder_state(d.program_dir()), before)
        d.check_alive()

    def test_double_click_hide_then_start_again(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DCM="True", DE="Test"), ENGINES,
                  ["earlier search"])
        strip = self.start()
        d.click_control("label", "Search For", repeat=2)
        d.strip_hidden(strip["id"])
        poll("the strip's icon in the notification area", d.program_tray_icons)
        self.assertEqual(len(docked_icons(d)), 1)
        self.assertEqual(strips(d), [])
        before = folder_state(d.program_dir())
        self.assertEqual(set(before), {"seekstrip", "seekstrip.ini", "engines.dat",
                                       "history.dat"})
        self.assert_comes_back((300, 40), before)

    def test_minimize_from_the_menu_then_start_again_reads_the_settings_file(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        strip = self.start()
        d.minimize_through_menu(strip["id"])
        self.assertEqual(len(docked_icons(d)), 1)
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
        self.assertEqual(strips(d), [])
        before = folder_state(d.program_dir())
        self.assert_comes_back((300, 40), before)
        # Started once more while shown: still the one strip.
        self.assertEqual(start_again(d), 0)
        self.assertEqual(len(wait_strips(d, 1)), 1)
        self.assertEqual(docked_icons(d), [])


if __name__ == "__main__":
    main()
