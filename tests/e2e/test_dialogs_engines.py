"""Adding an engine by example, renaming it and removing it, through the strip's menu."""
from program import ProgramTestCase, main
from program_files import crlf, settings_lines
from dialogs import EDITOR, OPTIONS
from session import poll

TEST = "Test|http://search.example/find?q=|&from=e2e"
MINE = "Mine|http://mine.example/?q=|&x=1"
THIRD = "Third|http://third.example/s?k=|"
PROMPT = "Add New Search Engine"
REMOVE_QUESTION = "Are you sure you want to remove this search engine?"


class EngineDialogsTest(ProgramTestCase):
    desktop_name = "dialogs-engines"

    def open_editor_to_add(self):
        """Starts the program with the one engine TEST and opens the editor with Add."""
        self.d.prepare(settings_lines(DE="Test"), [TEST], [])
        self.d.start_strip()
        self.d.open_options()
        self.d.click_in(OPTIONS, "push button", "Add new search engine")
        self.d.wait_window(EDITOR)
        self.assertFalse(self.d.enabled(EDITOR, "push button", "OK"))

    def test_add_by_example_then_search_with_it_from_the_strip(self):
        d = self.d
        self.open_editor_to_add()

        # A typed "|" (the engine file's separator) never reaches a box.
        d.set_text(EDITOR, "Engine Name:", "Find| It", "Find It")
        d.set_text(EDITOR, "Search Terms:", "Hello World")
        d.set_text(EDITOR, "Search URL:", "http://find.example/search?q=hello+world&lang=en")
        self.assertFalse(d.enabled(EDITOR, "push button", "OK"), "OK before a test")

        # The words are found whatever their case; the test search carries them as typed.
        d.click_in(EDITOR, "push button", "Test")
        self.assertEqual(d.wait_recorded(1), ["http://find.example/search?q=Hello+World&lang=en"])
        d.wait_enabled(EDITOR, "push button", "OK")
        d.window_shot(EDITOR, "editor-tested")
        d.click_in(EDITOR, "push button", "OK")
        d.wait_window_gone(EDITOR)

        # Words that prove no character set: a new engine reads UTF-8, as today's engines do.
        expected = crlf(TEST, "Find It|http://find.example/search?q=|&lang=en|utf-8")
        poll("the new engine in the engine file", lambda: d.file("engines.dat") == expected)
        poll("the new engine in the options dialog's list",
             lambda: d.combo_items(OPTIONS, index=0)[1] == ["Test", "Find It"])
        poll("the new engine in the strip's engine box",
             lambda: d.strip_engines() == ["Test", "Find It", "Website"])
        d.close_options_with_ok()

        d.click(*d.centre(d.engine_box()))
        d.wait_popup()
        d.key("Home")
        d.key("Down")
        d.key("Return")
        poll("the new engine to be selected", lambda: d.selected_engine() == "Find It")
        d.click(*d.centre(d.search_box()))
        d.type_text("tom & jerry")
        d.key("Return")
        self.assertEqual(d.wait_recorded(2)[1],
                         "http://find.example/search?q=tom+%26+jerry&lang=en")
        self.assertEqual(d.file("engines.dat"), expected)

    def test_advanced_answer_then_test_and_store(self):
        d = self.d
        self.open_editor_to_add()
        d.set_text(EDITOR, "Engine Name:", "Adv")
        d.click_in(EDITOR, "push button", "Advanced...")

        # An answer without "|" is refused and asked for again.
        d.wait_window(PROMPT)
        d.window_shot(PROMPT, "advanced-prompt")
        d.type_text("http://adv.example/no-marker")
        d.key("Return")
        box = d.wait_alert()
        self.assertEqual((box["title"], box["text"], box["buttons"]),
                         ("Seekstrip", "The URL was not formatted correctly.  Please try again.",
                          ["OK"]))
        d.answer_alert(box, "OK")
        poll("the question again, with an empty box",
             lambda: (d.find_in(PROMPT, "text") or {}).get("text") == "")
        d.click_in(PROMPT, "text")
        d.type_text("http://adv.example/s?kw=|&page=1")
        d.key("Return")
        d.wait_window_gone(PROMPT)
        poll("the test words in place of the marker", lambda: (
            d.dialog_text(EDITOR, "Search Terms:"), d.dialog_text(EDITOR, "Search URL:")) == (
            "Seekstrip", "http://adv.example/s?kw=Seekstrip&page=1"))
        self.assertFalse(d.enabled(EDITOR, "push button", "OK"), "OK before a test")

        d.click_in(EDITOR, "push button", "Test")
        self.assertEqual(d.wait_recorded(1), ["http://adv.example/s?kw=Seekstrip&page=1"])
        d.wait_enabled(EDITOR, "push button", "OK")
        d.click_in(EDITOR, "push button", "OK")
        d.wait_window_gone(EDITOR)
        poll("the engine in the engine file", lambda: d.file("engines.dat")
             == crlf(TEST, "Adv|http://adv.example/s?kw=|&page=1|utf-8"))
        d.close_options_with_ok()

    def test_edit_the_name_only_needs_no_test(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), [TEST, MINE], [])
        d.start_strip()
        d.open_options()
        d.choose_in_combo(OPTIONS, 0, "Mine")
        d.click_in(OPTIONS, "push button", "Edit selected search engine")
        d.wait_window(EDITOR)
        poll("the engine in the editor's boxes", lambda: (
            d.dialog_text(EDITOR, "Engine Name:"), d.dialog_text(EDITOR, "Search Terms:"),
            d.dialog_text(EDITOR, "Search URL:")) == (
            "Mine", "Seekstrip", "http://mine.example/?q=Seekstrip&x=1"))
        self.assertFalse(d.enabled(EDITOR, "push button", "OK"))

        d.set_text(EDITOR, "Engine Name:", "Renamed")
        d.wait_enabled(EDITOR, "push button", "OK")
        d.click_in(EDITOR, "push button", "OK")
        d.wait_window_gone(EDITOR)

        poll("the new name in the engine file",
             lambda: d.file("engines.dat") == crlf(TEST, "Renamed|http://mine.example/?q=|&x=1"))
        self.assertEqual(d.recorded(), [], "no test search was made")
        poll("the new name in both lists of the options dialog", lambda: (
            d.combo_items(OPTIONS, index=0)[1], d.combo_items(OPTIONS, index=1)[1])
            == (["Test", "Renamed"], ["Test", "Renamed"]))
        poll("the new name in the strip's engine box",
             lambda: d.strip_engines() == ["Test", "Renamed", "Website"])
        d.close_options_with_ok()

    def test_remove_asks_and_only_yes_removes(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), [TEST, MINE, THIRD], [])
        d.start_strip()
        d.open_options()
        everything = crlf(TEST, MINE, THIRD)
        poll("the engine file rewritten as it was", lambda: d.file("engines.dat") == everything)
        d.choose_in_combo(OPTIONS, 0, "Mine")

        d.click_in(OPTIONS, "push button", "Remove selected search engine")
        d.confirm(REMOVE_QUESTION, "No")
        self.assertEqual(d.file("engines.dat"), everything)
        self.assertEqual(d.combo_items(OPTIONS, index=0), ("Mine", ["Test", "Mine", "Third"]))
        self.assertEqual(d.strip_engines(), ["Test", "Mine", "Third", "Website"])

        d.click_in(OPTIONS, "push button", "Remove selected search engine")
        d.confirm(REMOVE_QUESTION, "Yes")
        poll("the engine gone from the engine file",
             lambda: d.file("engines.dat") == crlf(TEST, THIRD))
        poll("the engine gone from the options dialog",
             lambda: d.combo_items(OPTIONS, index=0)[1] == ["Test", "Third"])
        poll("the engine gone from the strip's engine box",
             lambda: d.strip_engines() == ["Test", "Third", "Website"])
        d.close_options_with_ok()
        self.assertEqual(d.file("engines.dat"), crlf(TEST, THIRD))


if __name__ == "__main__":
    main()
