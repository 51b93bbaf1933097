"""The drag every desktop must get right, for the test files of each desktop to mix in: a
drag by "Search For" moves the strip, stores the place it went to in the settings file
and lets go of the pointer, whatever moves the pointer (drag_pointers)."""
from program_files import TWIPS_PER_PIXEL, settings_lines
from session import poll

ENGINES = ["Test|http://search.example/find?q=|"]


class DragStoresThePlace:
    def drag_pointers(self):
        """What moves the pointer in a drag, by name: the session's (XTEST) by default."""
        return {"xtest": None}

    def test_drag_by_search_for_moves_the_strip_and_stores_the_place(self):
        d = self.d
        for name, pointer in self.drag_pointers().items():
            with self.subTest(name):
                d.fresh_program()
                d.prepare(settings_lines(L=3000, T=1500, DE="Test"), ENGINES, [])
                strip = d.start_strip()
                poll("the strip at its stored place",
                     lambda: d.geometry(strip["id"])[:2] == (200, 100))
                moved, stored = d.drag_strip_by_label(strip, "Search For", 150, 200,
                                                      pointer=pointer)
                self.assertEqual(moved[:2], (350, 300))
                self.assertEqual((int(stored["L"]), int(stored["T"])),
                                 (350 * TWIPS_PER_PIXEL, 300 * TWIPS_PER_PIXEL))
                self.assertEqual(len(d.file("seekstrip.ini").split(b"\r\n")), 10)
                self.assertFalse(d.pointer_grabbed(), "the drag let go of the pointer")
