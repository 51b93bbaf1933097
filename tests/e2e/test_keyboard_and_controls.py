"""The strip's controls and the keyboard: the combo boxes and Search never drag, open the
strip's menu or hide it; the Menu key and Shift+F10 open that menu from every control."""
from program import ProgramTestCase, main
from program_files import settings_lines
from session import poll

ENGINES = ["Test|http://search.example/find?q=|", "Other|http://other.example/?q=|"]
MENU = ["Options...", "Minimize", "Online Help...", "About...", "Exit"]


class KeyboardAndControlsTest(ProgramTestCase):
    desktop_name = "keys-controls"

    def test_controls_neither_drag_nor_open_the_menu_nor_hide(self):
        d = self.d
        d.prepare(settings_lines(L=3000, T=1500, DCM="True", DE="Test"), ENGINES, [])
        strip = d.start_strip()
        poll("the strip at its stored place", lambda: d.geometry(strip["id"])[:2] == (200, 100))
        settings = d.file("seekstrip.ini")

        d.click_control("push button", "Search", button=3)
        d.assert_no_popup("a right click on Search")
        x, y = d.search_box_frame_point()
        d.drag(x, y, 150, 200)
        d.click(x, y, repeat=2)
        d.click_control("push button", "Search", repeat=2)
        d.key("Escape")  # the blank query's box, from the clicks on Search
        poll("no message box", lambda: not d.message_boxes())
        self.assertEqual(d.geometry(strip["id"])[:2], (200, 100))
        self.assertEqual(d.geometry(strip["id"])[4], "IsViewable")
        self.assertEqual(d.program_tray_icons(), [])
        self.assertEqual(d.file("seekstrip.ini"), settings, "no drag stored a place")

        # The label still does all three, so the events did reach the program.
        self.assertEqual([n for n, _ in d.open_strip_menu("at")], MENU)
        d.key("Escape")
        d.menu_closed()
        d.click_control("label", "at", repeat=2)
        d.strip_hidden(strip["id"])

    def open_menu_by_key(self, *keys):
        d = self.d
        d.key(*keys)
        items = d.open_menu()
        self.assertEqual([n for n, _ in items], MENU)
        return items

    def test_menu_key_and_shift_f10_open_the_strips_menu_at_the_control(self):
        d = self.d
        d.prepare(settings_lines(L=3000, T=1500, DE="Test"), ENGINES, [])
        d.start_strip()
        d.type_text("abc")
        self.open_menu_by_key("Menu")
        popup = d.wait_popup()
        box = d.search_box()
        bx, by, bw, bh = box["extents"]
        d.screenshot("menu-key-in-search-box")
        # At the focused control: its left edge, right under it.
        self.assertLessEqual(abs(popup["x"] - bx), 2)
        self.assertLessEqual(abs(popup["y"] - (by + bh)), 2)
        d.key("Escape")
        d.menu_closed()
        self.assertEqual(d.search_box_text(), "abc", "the key typed nothing")

        d.key("Tab")
        poll("the engine box focused", lambda: (d.focused() or {}).get("role") == "combo box"
             and d.focused()["name"] == "Test")
        self.open_menu_by_key("shift+F10")
        popup = d.wait_popup()
        ex, ey, ew, eh = d.engine_box()["extents"]
        self.assertLessEqual(abs(popup["x"] - ex), 2)
        d.key("o")
        options = d.box_window("Seekstrip Options")
        d.screenshot("options-from-shift-f10")
        self.assertEqual(d.selected_engine(), "Test", "the key left the engine as it was")
        d.xdotool("windowactivate", "--sync", options["id"])
        d.key("Return")  # its OK: it has no Cancel, and Escape leaves it open
        poll("the options dialog to close", lambda: d.window_gone(options["id"]))

        d.key("Tab")  # on to Search
        self.open_menu_by_key("Menu")
        d.key("Escape")
        d.menu_closed()

    def test_focus_comes_back_to_the_search_box_after_boxes_and_dialogs(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        strip = d.start_strip()
        typed = ""

        def type_into_search_box(text):
            nonlocal typed
            d.wait_search_box_focused(strip)
            d.type_text(text)
            typed += text
            poll(f"{typed!r} in the search box", lambda: d.search_box_text() == typed)

        d.key("Return")  # a blank query: the box says so
        d.wait_message_box()
        d.answer_box("Seekstrip")
        d.screenshot("after-blank-query-box")
        type_into_search_box("after box")

        for letter, title in (("o", "Seekstrip Options"), ("a", "About Seekstrip")):
            self.open_menu_by_key("Menu")
            d.key(letter)
            win = d.box_window(title)
            d.xdotool("windowactivate", "--sync", win["id"])
            d.key("Return")  # its OK
            poll(f"{title} to close", lambda: d.window_gone(win["id"]))
            type_into_search_box(f" {letter}")

    def test_right_click_in_the_search_box_keeps_its_edit_menu(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        d.start_strip()
        d.type_text("abc")
        d.click(*d.centre(d.search_box_field()), button=3)
        names = [n for n, _ in d.open_menu(by_key=True)]
        self.assertNotIn("Options...", names)
        self.assertTrue(any("Paste" in n for n in names), names)
        d.key("Escape")


if __name__ == "__main__":
    main()
