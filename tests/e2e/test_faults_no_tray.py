"""A desktop without a notification area: Minimize puts the strip into the window list, and
bringing it back from there restores it like the icon would."""

from program import ProgramTestCase, main
from program_files import TWIPS_PER_PIXEL, parse_settings, settings_lines, write_crlf
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]


class NoTrayTest(ProgramTestCase):
    desktop_name = "faults-no-tray"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The harness starts trayer; this desktop goes on without it.
        cls.d.end("trayer")
        poll("the notification area to go", lambda: not cls.d.tray_selection_owned())

    def test_minimize_goes_to_the_window_list_and_comes_back_from_there(self):
        d = self.d
        d.prepare(settings_lines(L=3000, T=1500, DE="Test") + ["XYZ|1"], ENGINES, [])
        strip = d.start_strip()
        poll("the strip at its stored place", lambda: d.geometry(strip["id"])[:2] == (200, 100))
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", d.net_wm_state(strip["id"]))
        d.pick_menu_item("Minimize")
        poll("the strip to be iconic", lambda: d.wm_state(strip["id"]) == "Iconic")
        poll("the strip hidden in the window list",
             lambda: "_NET_WM_STATE_HIDDEN" in d.net_wm_state(strip["id"]))
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", d.net_wm_state(strip["id"]))
        self.assertIn(f"0x{strip['id']:x}", d.xprop_root().split("_NET_CLIENT_LIST(WINDOW)")[1]
                      .split("\n", 1)[0])
        # Hiding wrote the settings in the program's own form.
        poll("the settings file rewritten", lambda: b"XYZ" not in d.file("seekstrip.ini"))
        d.assert_no_box(1)

        # Restoring reads the settings again: a place changed meanwhile is where it comes back.
        settings = parse_settings(d.file("seekstrip.ini"))
        settings.update(L=str(450 * TWIPS_PER_PIXEL), T=str(60 * TWIPS_PER_PIXEL))
        write_crlf(d.program_file("seekstrip.ini"), [f"{k}|{v}" for k, v in settings.items()])
        d.xdotool("windowactivate", strip["id"])
        poll("the strip to be shown again", lambda: d.wm_state(strip["id"]) == "Normal")
        poll("the strip at the place the settings hold",
             lambda: d.geometry(strip["id"])[:2] == (450, 60))
        poll("the strip out of the window list again",
             lambda: "_NET_WM_STATE_SKIP_TASKBAR" in d.net_wm_state(strip["id"]))
        d.wait_search_box_focused(d.strip_window())
        d.search("back")
        self.assertEqual(d.wait_recorded(1), ["http://search.example/find?q=back"])
        poll("the search in the history file", lambda: d.file("history.dat") == b"back\r\n")


if __name__ == "__main__":
    main()
