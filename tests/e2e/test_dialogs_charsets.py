"""Engines that read UTF-8: one learned by example from an accented search, and today's
engines added from the Maintenance tab; the classic engines still send Windows-1252."""
from program import main, settings_lines
from session import poll
from dialogs_util import EDITOR, OPTIONS, DialogsTestCase

CLASSIC = "Classic|http://classic.example/find?q=|&from=e2e"
MY_BING = "Bing|http://mybing.example/?q=|&x=1"
ADD_POPULAR = "Add today's popular search engines"
ADD_POPULAR_QUESTION = ("Do you want to add today's popular search engines to the end of the "
                        "search engine list?  Search engines you already have under the same "
                        "names are kept as they are.")
# Name, prefix and the suggestion address that follows "||utf-8" in the engine line.
POPULAR = [
    ("DuckDuckGo", "https://duckduckgo.com/?q=",
     "https://ac.duckduckgo.com/ac/?q={searchTerms}&type=list"),
    ("Wikipedia", "https://en.wikipedia.org/w/index.php?search=",
     "https://en.wikipedia.org/w/api.php?action=opensearch&search={searchTerms}&namespace=0"),
    ("Bing", "https://www.bing.com/search?q=",
     "https://www.bing.com/osjson.aspx?query={searchTerms}"),
    ("Brave Search", "https://search.brave.com/search?q=",
     "https://search.brave.com/api/suggest?q={searchTerms}"),
    ("Startpage", "https://www.startpage.com/do/search?q=",
     "https://www.startpage.com/cgi-bin/csuggest?query={searchTerms}&limit=10&format=json"),
    ("Ecosia", "https://www.ecosia.org/search?q=",
     "https://ac.ecosia.org/autocomplete?q={searchTerms}&type=list"),
    ("Qwant", "https://www.qwant.com/?q=",
     "https://api.qwant.com/api/suggest/?q={searchTerms}&client=opensearch"),
    ("Wiktionary", "https://en.wiktionary.org/w/index.php?search=",
     "https://en.wiktionary.org/w/api.php?action=opensearch&search={searchTerms}&namespace=0"),
    ("OpenStreetMap", "https://www.openstreetmap.org/search?query=", ""),
    ("YouTube", "https://www.youtube.com/results?search_query=", ""),
    ("GitHub", "https://github.com/search?q=", ""),
]


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


class CharsetTest(DialogsTestCase):
    desktop_name = "dialogs-charsets"

    def pick_engine(self, name):
        """Selects an engine in the strip's box with real keys, then clicks the search box
        and empties it."""
        d = self.d
        names = self.strip_engines()
        d.click(*d.centre(d.engine_box()))
        d.wait_popup()
        d.key("Home")
        for _ in range(names.index(name)):
            d.key("Down")
        d.key("Return")
        poll(f"the engine {name!r} to be selected", lambda: d.selected_engine() == name)
        d.click(*d.centre(d.search_box()))
        d.key("ctrl+a")
        d.key("BackSpace")
        poll("an empty search box", lambda: d.search_box_text() == "")

    def type_words(self, words, shown):
        """Types the words with real keys, one at a time, until `shown()` holds them. A
        character that is not on the keyboard map is typed through a key that xdotool binds
        to it for that moment; when the program reads the map after xdotool has unbound it
        again, the key types nothing, and the character is typed once more."""
        for char in words:
            before = shown()
            for _ in range(5):
                self.d.type_text(char)
                try:
                    poll(f"{char!r} typed", lambda: shown() != before, timeout=2)
                    break
                except AssertionError:
                    continue
            self.assertEqual(shown(), before + char)

    def set_words(self, title, name, words):
        """Replaces the text of a dialog's text box with typed words."""
        self.click(title, "text", name)
        poll(f"the focus in the text box {name!r}",
             lambda: "focused" in self.control(title, "text", name)["states"])
        self.d.key("ctrl+a")
        self.d.key("BackSpace")
        poll(f"an empty text box {name!r}", lambda: self.text(title, name) == "")
        self.type_words(words, lambda: self.text(title, name))

    def search(self, words):
        self.type_words(words, self.d.search_box_text)
        self.d.key("Return")

    def test_engine_learned_from_a_utf8_address_searches_in_utf8(self):
        d = self.d
        d.prepare(settings_lines(DE="Classic"), [CLASSIC], [])
        self.start()
        self.open_options()
        self.click(OPTIONS, "push button", "Add new search engine")
        self.wait_window(EDITOR)

        # The address as today's browsers show an accented search: UTF-8.
        address = "https://today.example/search?q=caf%C3%A9+cr%C3%A8me&ia=web"
        self.set_text(EDITOR, "Engine Name:", "Today")
        self.set_words(EDITOR, "Search Terms:", "café crème")
        self.set_text(EDITOR, "Search URL:", address)
        self.click(EDITOR, "push button", "Test")
        self.assertEqual(d.wait_recorded(1), [address])
        self.wait_enabled(EDITOR, "push button", "OK")
        self.click(EDITOR, "push button", "OK")
        self.wait_window_gone(EDITOR)

        stored = crlf(CLASSIC, "Today|https://today.example/search?q=|&ia=web|utf-8")
        poll("the engine stored as a UTF-8 engine", lambda: d.file("engines.dat") == stored)
        poll("the new engine in the strip's engine box",
             lambda: self.strip_engines() == ["Classic", "Today", "Website"])
        self.close_options_with_ok()

        self.pick_engine("Today")
        self.search("naïve €")
        self.assertEqual(d.wait_recorded(2)[1],
                         "https://today.example/search?q=na%C3%AFve+%E2%82%AC&ia=web")

        # The classic engine still sends Windows-1252.
        self.pick_engine("Classic")
        self.search("café")
        self.assertEqual(d.wait_recorded(3)[2], "http://classic.example/find?q=caf%E9&from=e2e")
        self.assertEqual(d.file("engines.dat"), stored)

    def test_maintenance_adds_todays_engines_once(self):
        d = self.d
        d.prepare(settings_lines(DE="Classic"), [CLASSIC, MY_BING], [])
        self.start()
        self.open_options()
        self.options_tab("Maintenance")
        self.window_shot(OPTIONS, "maintenance-tab")
        before = crlf(CLASSIC, MY_BING)
        poll("the engine file rewritten as it was", lambda: d.file("engines.dat") == before)

        self.click(OPTIONS, "push button", ADD_POPULAR)
        self.wait_alert()
        d.screenshot("add-popular-question")
        self.confirm(ADD_POPULAR_QUESTION, "No")
        self.assertEqual(d.file("engines.dat"), before)
        self.assertEqual(self.strip_engines(), ["Classic", "Bing", "Website"])

        # The user's own Bing stays as it is, where it is; the others follow it.
        added = [engine for engine in POPULAR if engine[0] != "Bing"]
        expected = crlf(CLASSIC, MY_BING, *(
            f"{name}|{prefix}||utf-8" + (f"|suggest={suggest}" if suggest else "")
            for name, prefix, suggest in added))
        names = ["Classic", "Bing"] + [name for name, _, _ in added]
        self.click(OPTIONS, "push button", ADD_POPULAR)
        self.confirm(ADD_POPULAR_QUESTION, "Yes")
        poll("today's engines in the engine file", lambda: d.file("engines.dat") == expected)
        poll("today's engines in the strip's engine box",
             lambda: self.strip_engines() == names + ["Website"])

        # A second time adds nothing.
        self.click(OPTIONS, "push button", ADD_POPULAR)
        self.confirm(ADD_POPULAR_QUESTION, "Yes")
        self.options_tab("Search Engines")
        poll("the options dialog's list", lambda: self.combo_items(OPTIONS, index=0)[1] == names)
        self.assertEqual(d.file("engines.dat"), expected)
        self.assertEqual(self.strip_engines(), names + ["Website"])
        self.close_options_with_ok()

        # The strip searches with them in UTF-8, and with the user's Bing as before.
        self.pick_engine("Wikipedia")
        self.search("Ελλάδα")
        self.assertEqual(d.wait_recorded(1), [
            "https://en.wikipedia.org/w/index.php?search=%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1"])
        self.pick_engine("Bing")
        self.search("café")
        self.assertEqual(d.wait_recorded(2)[1], "http://mybing.example/?q=caf%E9&x=1")


if __name__ == "__main__":
    main()
