"""Engines that read UTF-8: one learned by example from an accented search, and today's
engines added from the Maintenance tab; the classic engines still send Windows-1252."""
from program import ProgramTestCase, main
from program_files import crlf, settings_lines
from dialogs import EDITOR, OPTIONS
from session import poll

CLASSIC = "Classic|http://classic.example/find?q=|&from=e2e"
MY_BING = "Bing|http://mybing.example/?q=|&x=1"
ADD_POPULAR = "Add today's popular search engines"
ADD_POPULAR_QUESTION = ("Do you want to add today's popular search engines to the end of the "
                        "search engine list?  Search engines you already have under the same "
                        "names are kept as they are.")
# Name, prefix and the suggestion address that follows "||utf-8" in the engine line.
POPULAR = [
    ("DuckDuckGo", "https://duckduckgo.com/?q=", "!ddg",
     "https://ac.duckduckgo.com/ac/?q={searchTerms}&type=list"),
    ("Wikipedia", "https://en.wikipedia.org/w/index.php?search=", "!w",
     "https://en.wikipedia.org/w/api.php?action=opensearch&search={searchTerms}&namespace=0"),
    ("Bing", "https://www.bing.com/search?q=", "!b",
     "https://www.bing.com/osjson.aspx?query={searchTerms}"),
    ("Brave Search", "https://search.brave.com/search?q=", "!brave",
     "https://search.brave.com/api/suggest?q={searchTerms}"),
    ("Startpage", "https://www.startpage.com/do/search?q=", "!sp",
     "https://www.startpage.com/cgi-bin/csuggest?query={searchTerms}&limit=10&format=json"),
    ("Ecosia", "https://www.ecosia.org/search?q=", "!ecosia",
     "https://ac.ecosia.org/autocomplete?q={searchTerms}&type=list"),
    ("Qwant", "https://www.qwant.com/?q=", "!qwant",
     "https://api.qwant.com/api/suggest/?q={searchTerms}&client=opensearch"),
    ("Wiktionary", "https://en.wiktionary.org/w/index.php?search=", "!wikt",
     "https://en.wiktionary.org/w/api.php?action=opensearch&search={searchTerms}&namespace=0"),
    ("OpenStreetMap", "https://www.openstreetmap.org/search?query=", "!osm", ""),
    ("YouTube", "https://www.youtube.com/results?search_query=", "!yt", ""),
    ("GitHub", "https://github.com/search?q=", "!gh", ""),
]


class CharsetTest(ProgramTestCase):
    desktop_name = "dialogs-charsets"

    def pick_engine(self, name):
        """Selects an engine in the strip's box, then clicks the search box and empties it."""
        d = self.d
        d.choose_engine(name)
        d.click(*d.centre(d.search_box()))
        d.key("ctrl+a")
        d.key("BackSpace")
        poll("an empty search box", lambda: d.search_box_text() == "")

    def test_engine_learned_from_a_utf8_address_searches_in_utf8(self):
        d = self.d
        d.prepare(settings_lines(DE="Classic"), [CLASSIC], [])
        d.start_strip()
        d.open_options()
        d.click_in(OPTIONS, "push button", "Add new search engine")
        d.wait_window(EDITOR)

        # The address as today's browsers show an accented search: UTF-8.
        address = "https://today.example/search?q=caf%C3%A9+cr%C3%A8me&ia=web"
        d.set_text(EDITOR, "Engine Name:", "Today")
        d.set_words(EDITOR, "Search Terms:", "café crème")
        d.set_text(EDITOR, "Search URL:", address)
        d.click_in(EDITOR, "push button", "Test")
        self.assertEqual(d.wait_recorded(1), [address])
        d.wait_enabled(EDITOR, "push button", "OK")
        d.click_in(EDITOR, "push button", "OK")
        d.wait_window_gone(EDITOR)

        stored = crlf(CLASSIC, "Today|https://today.example/search?q=|&ia=web|utf-8")
        poll("the engine stored as a UTF-8 engine", lambda: d.file("engines.dat") == stored)
        poll("the new engine in the strip's engine box",
             lambda: d.strip_engines() == ["Classic", "Today", "Website"])
        d.close_options_with_ok()

        self.pick_engine("Today")
        d.search_word_by_word("naïve €")
        self.assertEqual(d.wait_recorded(2)[1],
                         "https://today.example/search?q=na%C3%AFve+%E2%82%AC&ia=web")

        # The classic engine still sends Windows-1252.
        self.pick_engine("Classic")
        d.search_word_by_word("café")
        self.assertEqual(d.wait_recorded(3)[2], "http://classic.example/find?q=caf%E9&from=e2e")
        self.assertEqual(d.file("engines.dat"), stored)

    def test_maintenance_adds_todays_engines_once(self):
        d = self.d
        d.prepare(settings_lines(DE="Classic"), [CLASSIC, MY_BING], [])
        d.start_strip()
        d.open_options()
        d.options_tab("Maintenance")
        d.window_shot(OPTIONS, "maintenance-tab")
        before = crlf(CLASSIC, MY_BING)
        poll("the engine file rewritten as it was", lambda: d.file("engines.dat") == before)

        d.click_in(OPTIONS, "push button", ADD_POPULAR)
        d.wait_alert()
        d.screenshot("add-popular-question")
        d.confirm(ADD_POPULAR_QUESTION, "No")
        self.assertEqual(d.file("engines.dat"), before)
        self.assertEqual(d.strip_engines(), ["Classic", "Bing", "Website"])

        # The user's own Bing stays as it is, where it is; the others follow it, each with
        # its keyword and suggestion address.
        added = [entry for entry in POPULAR if entry[0] != "Bing"]
        expected = crlf(CLASSIC, MY_BING, *(
            f"{name}|{prefix}||utf-8|keyword={keyword}"
            + (f"|suggest={suggest}" if suggest else "")
            for name, prefix, keyword, suggest in added))
        names = ["Classic", "Bing"] + [entry[0] for entry in added]
        d.click_in(OPTIONS, "push button", ADD_POPULAR)
        d.confirm(ADD_POPULAR_QUESTION, "Yes")
        poll("today's engines in the engine file", lambda: d.file("engines.dat") == expected)
        poll("today's engines in the strip's engine box",
             lambda: d.strip_engines() == names + ["Website"])

        # A second time adds nothing.
        d.click_in(OPTIONS, "push button", ADD_POPULAR)
        d.confirm(ADD_POPULAR_QUESTION, "Yes")
        d.options_tab("Search Engines")
        poll("the options dialog's list", lambda: d.combo_items(OPTIONS, index=0)[1] == names)
        self.assertEqual(d.file("engines.dat"), expected)
        self.assertEqual(d.strip_engines(), names + ["Website"])
        d.close_options_with_ok()

        # The strip searches with them in UTF-8, and with the user's Bing as before.
        self.pick_engine("Wikipedia")
        d.search_word_by_word("Ελλάδα")
        self.assertEqual(d.wait_recorded(1), [
            "https://en.wikipedia.org/w/index.php?search=%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1"])
        self.pick_engine("Bing")
        d.search_word_by_word("café")
        self.assertEqual(d.wait_recorded(2)[1], "http://mybing.example/?q=caf%E9&x=1")

        # A keyword in front of the words searches them at its engine, once: the box shows
        # it while the words are there, and the user's engine again after the search.
        self.pick_engine("Classic")
        d.search_word_by_word("!w linux")
        self.assertEqual(d.wait_recorded(3)[2],
                         "https://en.wikipedia.org/w/index.php?search=linux")
        poll("the user's engine in the box again", lambda: d.selected_engine() == "Classic")
        poll("the whole text in the history file",
             lambda: d.file("history.dat").startswith(b"!w linux\r\n"))


if __name__ == "__main__":
    main()
