"""A later start while the user works in another program: the strip comes forward,
raised and active, with the focus in its search box, so that the user can type at once;
still one strip."""
import os

from program import ProgramTestCase, main
from program_files import settings_lines
from file_systems import folder_state
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]


class SingleShownTest(ProgramTestCase):
    desktop_name = "single-shown"

    def assert_ready_for_typing(self, strip, before):
        d = self.d
        d.wait_search_box_focused(strip)
        d.type_text("needle")
        poll("the typed word in the search box", lambda: d.search_box_text() == "needle")
        self.assertEqual([s["id"] for s in d.wait_strips(1)], [strip["id"]])
        self.assertEqual(d.docked_icons(), [])
        self.assertEqual(folder_state(d.program_dir()), before)
        d.check_alive()

    def test_start_again_while_shown_brings_the_strip_forward_focused(self):
        d = self.d
        # Not always on top, so that another window can cover it.
        d.prepare(settings_lines(L=4500, T=600, AOT="False", DE="Test"), ENGINES, [])
        strip = d.start_strip()
        place = d.geometry(strip["id"])
        # The focus leaves the search box within the strip ...
        d.key("Tab")
        poll("the focus off the search box",
             lambda: (lambda f: f and f["role"] != "text" and f["parent_role"] != "combo box")(
                 d.focused()))
        # ... and another window covering the strip takes the keyboard.
        other, cover = d.work_elsewhere("+280+20")
        poll("the other window on top",
             lambda: d.stacking().index(cover) > d.stacking().index(strip["id"]))
        before = folder_state(d.program_dir())

        self.assertEqual(d.start_again(), 0)
        poll("the strip above the other window",
             lambda: d.stacking().index(strip["id"]) > d.stacking().index(cover))
        self.assert_ready_for_typing(strip, before)
        d.screenshot("focused")
        self.assertEqual(d.geometry(strip["id"]), place)
        self.assertIsNone(other.poll())

    def test_start_again_while_hidden_and_working_elsewhere(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DE="Test"), ENGINES, [])
        strip = d.start_strip()
        d.minimize_through_menu(strip["id"])
        d.work_elsewhere("+400+300")
        before = folder_state(d.program_dir())

        self.assertEqual(d.start_again(), 0)
        shown = d.strip_window()
        poll("the strip at its place", lambda: d.geometry(shown["id"])[:2] == (300, 40))
        self.assert_ready_for_typing(shown, before)

    def test_start_from_a_launcher_passes_its_token_on_and_needs_no_display(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, AOT="False", DE="Test"), ENGINES, [])
        strip = d.start_strip()
        other, cover = d.work_elsewhere("+280+20")
        poll("the other window on top",
             lambda: d.stacking().index(cover) > d.stacking().index(strip["id"]))
        before = folder_state(d.program_dir())
        listener = d.root_messages()
        try:
            # What a desktop shortcut's launcher hands the program: a startup id with the
            # time of the key press, and on a Wayland session a token as well.
            startup_id = f"e2e-launcher/seekstrip/{os.getpid()}_TIME{listener.server_time()}"
            # The later start gets a display that does not exist: it must decide, ask the
            # running copy and end without opening a connection to any X server.
            self.assertEqual(d.start_again({"DISPLAY": ":4077",
                                            "DESKTOP_STARTUP_ID": startup_id,
                                            "XDG_ACTIVATION_TOKEN": "e2e-token-1"}), 0)
            listener.wait_text(f'remove: ID="{startup_id}"')
        finally:
            listener.close()
        poll("the strip above the other window",
             lambda: d.stacking().index(strip["id"]) > d.stacking().index(cover))
        self.assert_ready_for_typing(strip, before)
        d.screenshot("launcher-token")
        self.assertIn(f'"{startup_id}"', d.xprop(strip["id"], "_NET_STARTUP_ID"))
        self.assertIsNone(other.poll())


if __name__ == "__main__":
    main()
