"""The strip on GNOME's compositor (headless mutter with XWayland), whose focus-stealing
prevention gives the keyboard only to an activation newer than the user's last key: the
first start's place and staying on top, the strip called forward by a later start while
the user types in another window (with the launcher's token and without one), and a drag
that stores the place the strip went to, made with XTEST's pointer and with the
compositor's own."""
import os

from program import ProgramTestCase, main
from program_files import TWIPS_PER_PIXEL, default_left, parse_settings, settings_lines
from session import poll
from strip_drags import DragStoresThePlace

ENGINES = ["Test|http://search.example/find?q=|"]


class MutterDesktopTest(DragStoresThePlace, ProgramTestCase):
    desktop_name = "mutter"
    desktop_kind = "mutter"

    def tearDown(self):
        self.d.end("zenity")

    def test_first_start_at_the_top_and_above_other_windows(self):
        d = self.d
        d.start_program()
        strip = d.strip_window()
        d.wait_search_box_focused(strip)
        left = default_left(strip["w"], d.screen_w)
        poll("the strip at its first place", lambda: d.geometry(strip["id"])[:2] == (
            round(left / TWIPS_PER_PIXEL), 0))
        self.assertEqual(parse_settings(d.file("seekstrip.ini"))["L"], str(left))
        self.assertIn("_NET_WM_STATE_ABOVE", d.net_wm_state(strip["id"]))
        other = d.type_in_other_window("x")
        # The other window has the keyboard, the strip still covers it.
        self.assertGreater(d.stacking().index(strip["id"]), d.stacking().index(other))

    def later_start_takes_the_keyboard(self, launcher):
        """The user types in another window, then starts the program again with what
        launcher() gives: the strip must take the keyboard."""
        d = self.d
        d.prepare(settings_lines(L=6000, T=1500, AOT="False", DE="Test"), ENGINES, [])
        strip = d.start_strip()
        d.type_in_other_window("elsewhere")
        self.assertEqual(d.start_again(launcher()), 0)
        d.wait_search_box_focused(strip)
        d.type_text("needle")
        poll("the typed word in the search box", lambda: d.search_box_text() == "needle")

    def test_a_later_start_without_a_token_takes_the_keyboard(self):
        self.later_start_takes_the_keyboard(lambda: {})

    def test_a_later_start_with_a_launchers_startup_id_takes_the_keyboard(self):
        listener = self.d.root_messages()
        self.addCleanup(listener.close)
        self.later_start_takes_the_keyboard(lambda: {"DESKTOP_STARTUP_ID": (
            f"e2e-launcher/seekstrip/{os.getpid()}_TIME{listener.server_time()}")})

    def drag_pointers(self):
        # Besides XTEST's, the pointer as GNOME moves it for a person's mouse: input the
        # compositor handles first, and that XWayland's clients get only from it.
        return {"xtest": None, "compositor": self.d.compositor_pointer()}


if __name__ == "__main__":
    main()
