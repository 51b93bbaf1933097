"""Suggestions while typing on the real program, with a loopback HTTP server as the engine's
suggestion address and the recording default handler as the browser."""
import json
import os
import shutil
import time
from urllib.parse import parse_qs, urlsplit

from program import ProgramTestCase, main
from program_files import settings_lines, write_crlf
from session import poll
from web import NETWORK_MODULE, Answer

ON = ["SUG|True"]
# Longer than the program's pause after the last key, with room for a loaded machine.
QUIET = 0.8


def text_of(request):
    """The text a suggestion request asks about: its q parameter."""
    return parse_qs(urlsplit(request.path).query).get("q", [""])[0]


class SuggestionsTest(ProgramTestCase):
    desktop_name = "suggestions"

    def setUp(self):
        super().setUp()
        # The engine's suggestion address on the loopback answers every text; the test
        # sets a text's suggestions and how late they come.
        self.suggestions = {}
        self.delays = {}
        self.server = self.d.serve_site({}, otherwise=self.suggest)
        self.addCleanup(self.server.close)
        self.engines = [
            "Test|http://search.example/find?q=||utf-8|suggest=" +
            self.server.url("/s?q={searchTerms}"),
            "Plain|http://plain.example/?q=|"]

    def suggest(self, request):
        """The OpenSearch form for the text, with a cookie the program must never send
        back."""
        text = text_of(request)
        body = json.dumps([text, self.suggestions.get(text, [])]).encode()
        return Answer(200, "application/x-suggestions+json", body,
                      delay=self.delays.get(text, 0),
                      headers=(("Set-Cookie", "tracker=seen; Path=/"),))

    def texts(self):
        return [text_of(request) for request in self.server.requests]

    def start_with(self, settings, history=()):
        self.d.prepare(settings, self.engines, list(history))
        self.d.start_program(with_network=True)
        strip = self.d.strip_window()
        self.d.wait_search_box_focused(strip)
        return strip

    def requests_after_quiet(self):
        time.sleep(QUIET)
        return self.texts()

    def choose_engine(self, name):
        d = self.d
        d.click(*d.centre(d.engine_box()))
        d.wait_popup()
        d.key("End" if name == "Website" else "Home")
        d.key("Return")
        poll(f"{name} to be selected", lambda: d.selected_engine() == name)
        d.click(*d.centre(d.search_box()))

    def test_unticked_typing_sends_nothing_and_loads_no_network(self):
        d = self.d
        self.start_with(settings_lines(DE="Test"))
        d.type_text("linux")
        self.assertEqual(self.requests_after_quiet(), [])
        self.assertIsNone(d.suggestion_list())
        self.assertFalse(d.has_loaded("libseekstrip-network"))

    def test_a_module_planted_by_another_user_is_never_loaded(self):
        """The program copied into a folder everyone may write to, as /tmp, where another
        user (nobody) put a network module before the user typed: its code would run as the
        user. The program keeps its files in the config folder then, and loads no module
        from there, planted or not."""
        d = self.d
        shared = os.path.join(d.tmp, "shared")
        os.makedirs(shared)
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o1777)
        binary = shutil.copy2(os.environ["SEEKSTRIP_BIN"], shared)
        planted = shutil.copy2(
            os.path.join(os.path.dirname(os.environ["SEEKSTRIP_BIN"]), NETWORK_MODULE), shared)
        os.chown(planted, 65534, 65534)
        config = os.path.join(d.env["XDG_CONFIG_HOME"], "seekstrip")
        os.makedirs(config, exist_ok=True)
        self.addCleanup(shutil.rmtree, config, True)
        write_crlf(os.path.join(config, "seekstrip.ini"), settings_lines(DE="Test") + ON)
        write_crlf(os.path.join(config, "engines.dat"), self.engines)
        self.suggestions["linux"] = ["linux mint"]
        d.start_program(binary, in_place=True)
        d.wait_search_box_focused(d.strip_window())
        d.type_text("linux")
        self.assertEqual(self.requests_after_quiet(), [])
        self.assertIsNone(d.suggestion_list())
        self.assertFalse(d.has_loaded("libseekstrip-network"))
        poll("the refusal in the log", lambda: planted in d.log("seekstrip"))

    def test_ticked_one_request_then_down_enter_searches_the_first_suggestion(self):
        d = self.d
        self.suggestions["linux"] = ["linux mint", "linux kernel"]
        self.start_with(settings_lines(DE="Test") + ON, ["older search"])
        self.assertFalse(d.has_loaded("libseekstrip-network"))
        d.type_text("linux")
        poll("the list with the answer",
             lambda: d.suggestion_list() == ["linux mint", "linux kernel"])
        self.assertEqual(self.texts(), ["linux"])
        self.assertNotIn("Cookie", self.server.requests[0].headers)
        self.assertEqual(d.search_box_text(), "linux")
        d.screenshot("suggestion-list")
        d.key("Down")
        d.key("Return")
        self.assertEqual(d.wait_recorded(1), ["http://search.example/find?q=linux+mint"])
        poll("the list closed", lambda: d.suggestion_list() is None)
        poll("the search on top of the history file",
             lambda: d.file("history.dat") == b"linux mint\r\nolder search\r\n")

    def test_the_boxs_own_list_closes_the_suggestions(self):
        d = self.d
        self.suggestions["linux"] = ["linux mint", "linux kernel"]
        self.start_with(settings_lines(DE="Test") + ON, ["older search"])
        d.type_text("linux")
        poll("the list with the answer",
             lambda: d.suggestion_list() == ["linux mint", "linux kernel"])
        d.key("alt+Down")
        d.wait_popup()
        poll("the suggestions closed", lambda: d.suggestion_list() is None)
        d.key("Escape")
        self.assertEqual(d.search_box_text(), "linux")

    def test_a_click_on_an_entry_searches_it(self):
        d = self.d
        self.suggestions["linux"] = ["linux mint", "linux kernel"]
        self.start_with(settings_lines(DE="Test") + ON)
        d.type_text("linux")
        entry = poll("the second suggestion in the list",
                     lambda: d.suggestion_entry("linux kernel"))
        d.click(*d.centre(entry))
        self.assertEqual(d.wait_recorded(1), ["http://search.example/find?q=linux+kernel"])

    def test_no_cookie_goes_back_and_history_comes_first(self):
        d = self.d
        self.suggestions["lin"] = ["lint"]
        self.suggestions["linu"] = ["linus"]
        self.start_with(settings_lines(DE="Test") + ON, ["linear algebra", "other"])
        d.type_text("lin")
        poll("the list with the first answer",
             lambda: d.suggestion_list() == ["linear algebra", "lint"])
        d.type_text("u")
        poll("the second request", lambda: self.texts() == ["lin", "linu"])
        self.assertNotIn("Cookie", self.server.requests[1].headers)
        poll("the second answer", lambda: d.suggestion_list() == ["linus"])

    def test_website_item_and_an_address_send_none(self):
        d = self.d
        self.start_with(settings_lines(DE="Test") + ON)
        self.choose_engine("Website")
        d.type_text("linux")
        self.assertEqual(self.requests_after_quiet(), [])
        d.key("ctrl+a", "BackSpace")
        self.choose_engine("Test")
        d.type_text("https://example.org/page")
        self.assertEqual(self.requests_after_quiet(), [])
        self.assertFalse(d.has_loaded("libseekstrip-network"))

    def test_late_answer_after_more_typing_is_ignored(self):
        d = self.d
        self.suggestions["sl"] = ["sl late"]
        self.delays["sl"] = 1.0
        self.suggestions["slo"] = ["slow food"]
        self.start_with(settings_lines(DE="Test") + ON)
        d.type_text("sl")
        poll("the first request at the server", lambda: self.texts() == ["sl"])
        d.type_text("o")
        poll("the answer to the text as it stands",
             lambda: d.suggestion_list() == ["slow food"])
        # The first answer comes after it: the list stays as it is.
        time.sleep(1.5)
        self.assertEqual(d.suggestion_list(), ["slow food"])
        self.assertEqual(self.texts(), ["sl", "slo"])


if __name__ == "__main__":
    main()
