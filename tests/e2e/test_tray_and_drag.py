"""Dragging the strip, hiding it to the notification area and bringing it back."""
from program import ProgramTestCase, main
from program_files import TWIPS_PER_PIXEL, settings_lines
from session import poll
from strip_drags import DragStoresThePlace

ENGINES = ["Test|http://search.example/find?q=|"]


class TrayAndDragTest(DragStoresThePlace, ProgramTestCase):
    desktop_name = "tray-drag"

    def test_window_manager_makes_the_drag(self):
        # Openbox moves the strip as it moves a title bar, from either label or the
        # background: the strip goes on following the pointer while the program is
        # stopped, and the place it ends at is stored. A double click still hides it.
        d = self.d
        d.prepare(settings_lines(L=3000, T=1500, DCM="True", DE="Test"), ENGINES, [])
        strip = d.start_strip()
        poll("the strip at its stored place",
             lambda: d.geometry(strip["id"])[:2] == (200, 100))
        for grip, at, (dx, dy) in [
                ("Search For", lambda: d.centre(d.control("label", "Search For")), (150, 200)),
                ("at", lambda: d.centre(d.control("label", "at")), (-100, -150)),
                ("background", lambda: d.strip_background_point(strip), (60, 40))]:
            with self.subTest(grip):
                start = d.geometry(strip["id"])[:2]
                end = (start[0] + dx, start[1] + dy)
                moved, stored = d.drag_strip_with_program_stopped(strip, at(), dx, dy)
                self.assertEqual(moved, end)
                self.assertEqual((int(stored["L"]), int(stored["T"])),
                                 (end[0] * TWIPS_PER_PIXEL, end[1] * TWIPS_PER_PIXEL))
        self.assertFalse(d.pointer_grabbed(), "the drags let go of the pointer")
        d.screenshot("strip-after-window-manager-drags")
        # The program's mouse works as before: a click in the search box takes the words.
        d.click(*d.centre(d.search_box_field()))
        d.type_text("moved")
        poll("the typed word in the search box", lambda: d.search_box_text() == "moved")
        d.click(*d.strip_background_point(strip), repeat=2)
        d.strip_hidden(strip["id"])

    def test_press_without_moving_still_stores_the_place(self):
        d = self.d
        d.prepare(settings_lines(L=3000, T=1500, DE="Test") + ["XYZ|1"], ENGINES, [])
        strip = d.start_strip()
        poll("the strip at its stored place",
             lambda: d.geometry(strip["id"])[:2] == (200, 100))
        d.click_control("label", "at")
        poll("the settings file rewritten", lambda: b"XYZ" not in d.file("seekstrip.ini"))
        self.assertEqual(d.file("seekstrip.ini"), b"".join(
            line.encode() + b"\r\n" for line in settings_lines(L=3000, T=1500, DE="Test")))
        self.assertEqual(d.geometry(strip["id"])[:2], (200, 100))

    def test_start_minimised_then_restore_from_the_menu(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, SM="True", DE="Test") + ["XYZ|1"], ENGINES, [])
        d.start_program()
        icon = poll("the strip's icon in the notification area", d.program_tray_icons)[0]
        poll("the settings file rewritten", lambda: b"XYZ" not in d.file("seekstrip.ini"))
        self.assertEqual(d.shown_strips(), [], "the strip must not be on the screen")
        d.click(*d.centre(dict(d.open_icon_menu(icon))["Restore"]))
        shown = d.strip_window()
        poll("the strip at its stored place", lambda: d.geometry(shown["id"])[:2] == (300, 40))
        d.wait_search_box_focused(shown)
        poll("the icon to go", lambda: d.window_gone(icon["id"]))

    def test_double_click_hides_to_tray_and_the_icon_brings_it_back(self):
        d = self.d
        # An extra line shows that hiding rewrote the file in the program's own form.
        d.prepare(settings_lines(L=4500, T=600, DCM="True", DE="Test") + ["XYZ|1"], ENGINES, [])
        strip = d.start_strip()
        poll("the strip at its stored place", lambda: d.geometry(strip["id"])[:2] == (300, 40))
        width = d.geometry(strip["id"])[2]
        self.assertEqual(d.program_tray_icons(), [])

        d.click_control("label", "Search For", repeat=2)
        d.strip_hidden(strip["id"])
        icon = poll("the strip's icon in the notification area", d.program_tray_icons)[0]
        poll("the settings file rewritten", lambda: b"XYZ" not in d.file("seekstrip.ini"))
        self.assertEqual(d.file("seekstrip.ini").count(b"\r\n"), 9)

        # A right click on the icon shows the menu, offering Restore instead of Minimize.
        names = [n for n, _ in d.open_icon_menu(icon)]
        d.screenshot("tray-menu")
        self.assertIn("Restore", names)
        self.assertNotIn("Minimize", names)
        d.key("Escape")
        d.menu_closed()

        shown = d.restore_by_icon(icon, repeat=2)
        poll("the strip back at its place", lambda: d.geometry(shown["id"])[:2] == (300, 40))
        self.assertEqual(d.geometry(shown["id"])[2], width)
        poll("the icon to go", lambda: not d.program_tray_icons())
        d.wait_search_box_focused(shown)

    def test_single_click_on_the_icon_brings_the_strip_back(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, SM="True", DE="Test"), ENGINES, [])
        d.start_program()
        icon = poll("the strip's icon in the notification area", d.program_tray_icons)[0]
        shown = d.restore_by_icon(icon)
        poll("the strip at its stored place", lambda: d.geometry(shown["id"])[:2] == (300, 40))
        poll("the icon to go", lambda: not d.program_tray_icons())
        d.wait_search_box_focused(shown)

    def test_double_click_without_the_setting_does_nothing(self):
        d = self.d
        d.prepare(settings_lines(L=4500, T=600, DCM="False", DE="Test"), ENGINES, [])
        strip = d.start_strip()
        place = d.geometry(strip["id"])
        d.click_control("label", "Search For", repeat=2)
        # The strip stays; the right button opens the menu (which proves events arrive)
        # and does not drag.
        names = [n for n, _ in d.open_strip_menu()]
        self.assertIn("Minimize", names)
        self.assertEqual(d.geometry(strip["id"]), place)
        self.assertEqual(d.program_tray_icons(), [])
        d.key("Escape")


if __name__ == "__main__":
    main()
