"""What a screen reader is told: the strip is the program's window, each of its boxes is
labelled by the label in front of it, and so are the boxes of the options dialog and the
engine editor."""
from program import ProgramTestCase, main
from program_files import settings_lines

ENGINES = ["Test|http://search.example/find?q=|"]


class AccessibilityTest(ProgramTestCase):
    desktop_name = "accessibility"

    @staticmethod
    def labels(objects, role):
        """(own name, labels) of each object of a role, in the window's order."""
        return [(n["name"], n["labelled_by"]) for n in objects if n["role"] == role]

    def test_windows_and_boxes_carry_their_names_and_labels(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        d.start_strip()
        strip = d.strip_objects()
        self.assertEqual((strip[0]["role"], strip[0]["name"]), ("frame", "Seekstrip"))
        # Qt names the engine box by its entry; "at" is its label, as the reader says it.
        self.assertEqual([labels for _, labels in self.labels(strip, "combo box")],
                         [["Search For"], ["at"]])
        self.assertEqual(self.labels(strip, "combo box")[1][0], "Test")

        d.key("Menu")
        d.open_menu()
        d.key("o")
        options = d.wait_window("Seekstrip Options")
        by_label = {label: n["role"] for n in options for label in n["labelled_by"]}
        self.assertEqual(by_label.get("Search engines:"), "combo box")
        path_label = next(label for label in by_label if label.startswith("Type the path"))
        self.assertEqual(by_label[path_label], "text")

        d.click_control("push button", "Add new search engine")
        editor = d.wait_window("Add Search Engine")
        labelled = [label for n in editor if n["role"] == "text" for label in n["labelled_by"]]
        self.assertEqual(labelled, ["Engine Name:", "Search Terms:", "Search URL:", "Keyword:"])
        d.screenshot("engine-editor")
        d.key("Escape")


if __name__ == "__main__":
    main()
