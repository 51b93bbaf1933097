"""An engine from a website: "From website..." in the engine editor reads a site on the
loopback, the test search proves it, OK stores it with its icon, and it searches in the
character set the site named. The site's log proves that nothing else was fetched: not at
start-up, not on a search, not after a restart; and the network module is loaded only when
the user asks for it."""
import os
import threading

from program import ProgramTestCase, main
from program_files import crlf, settings_lines
from web import Answer, LoopbackSite
from session import poll
from dialogs import EDITOR, OPTIONS

TEST = "Test|http://search.example/find?q=|&from=e2e"
ASK = "Add Search Engine From Website"
NETWORK_LIBRARIES = ("libseekstrip-network.so", "libQt6Network.so")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "fixtures")
DESCRIPTION = "application/opensearchdescription+xml"


class FromWebsiteTest(ProgramTestCase):
    desktop_name = "from-website"

    def setUp(self):
        super().setUp()
        self.site = self.d.serve_site({})
        self.addCleanup(self.site.close)
        self.origin = self.site.url("")

    def serve(self, path, fixture, kind="text/html", late=None):
        """Serves a fixture of tests/web/fixtures (or bytes), the site's address in place
        of @ORIGIN@."""
        if isinstance(fixture, str):
            with open(os.path.join(FIXTURES, fixture), "rb") as f:
                fixture = f.read().replace(b"@ORIGIN@", self.origin.encode())
        self.site.answers[path] = Answer(200, kind, fixture, late)

    def open_editor(self):
        d = self.d
        d.prepare(settings_lines(DE="Test"), [TEST], [])
        self.d.start_strip(with_network=True)
        self.d.open_options()
        self.d.click_in(OPTIONS, "push button", "Add new search engine")
        self.d.wait_window(EDITOR)

    def ask_from_website(self, address):
        self.d.click_in(EDITOR, "push button", "From website...")
        self.d.wait_window(ASK)
        self.d.click_in(ASK, "text")
        self.d.type_text(address)
        self.d.key("Return")

    def assert_network_loaded(self, loaded):
        for library in NETWORK_LIBRARIES:
            self.assertEqual(self.d.has_loaded(library), loaded, library)

    def test_from_website_fills_the_editor_and_the_engine_searches_in_its_charset(self):
        d, site = self.d, self.site
        # The page answers only once the progress window has been seen.
        page_may_answer = threading.Event()
        self.addCleanup(page_may_answer.set)
        self.serve("/", "site-home.html", late=page_may_answer)
        self.serve("/os/site.xml", "site.xml", DESCRIPTION)
        self.serve("/favicon.ico", LoopbackSite.png(16, (200, 40, 40)), "image/x-icon")

        d.prepare(settings_lines(DE="Test"), [TEST], [])
        self.d.start_strip(with_network=True)
        d.search_with_typed_keys("hello")
        self.assertEqual(d.wait_recorded(1), ["http://search.example/find?q=hello&from=e2e"])
        self.assert_network_loaded(False)

        self.d.open_options()
        self.d.click_in(OPTIONS, "push button", "Add new search engine")
        self.d.wait_window(EDITOR)
        self.d.dialog_control(EDITOR, "push button", "From website...")
        self.d.window_shot(EDITOR, "editor-from-website")
        self.assertEqual(site.paths(), [], "no request before the user asks")
        self.assert_network_loaded(False)

        self.ask_from_website(self.origin + "/")
        poll("the progress window", lambda: self.d.find_in(ASK, "progress bar"))
        self.d.window_shot(ASK, "editor-from-website-progress")
        self.assert_network_loaded(True)
        page_may_answer.set()

        template = self.origin + "/search?q="
        poll("the engine in the editor's boxes", lambda: (
            self.d.dialog_text(EDITOR, "Engine Name:"), self.d.dialog_text(EDITOR, "Search Terms:"),
            self.d.dialog_text(EDITOR, "Search URL:")) == (
            "Loop Site", "Seekstrip", template + "Seekstrip&src=os"))
        self.assertIsNone(self.d.window_objects(ASK), "the progress window closed")
        self.assertFalse(self.d.enabled(EDITOR, "push button", "OK"), "OK before a test")
        fetched = ["/", "/os/site.xml", "/favicon.ico"]
        self.assertEqual(site.paths(), fetched)

        self.d.click_in(EDITOR, "push button", "Test")
        self.assertEqual(d.wait_recorded(2)[1], template + "Seekstrip&src=os")
        self.d.wait_enabled(EDITOR, "push button", "OK")
        self.d.click_in(EDITOR, "push button", "OK")
        self.d.wait_window_gone(EDITOR)

        # A Windows-1252 engine with pairs: an empty fourth field.
        stored = crlf(TEST, f"Loop Site|{template}|&src=os||"
                            f"suggest={self.origin}/suggest?q={{searchTerms}}|icon=127.0.0.1.png")
        poll("the engine in the engine file", lambda: d.file("engines.dat") == stored)
        self.assertTrue(d.file("icons/127.0.0.1.png").startswith(b"\x89PNG"))
        poll("the engine in the strip's engine box",
             lambda: self.d.strip_engines() == ["Test", "Loop Site", "Website"])
        self.d.close_options_with_ok()

        # An accented search goes out in the engine's character set, and asks the site
        # nothing.
        d.choose_engine("Loop Site")
        d.search_with_typed_keys("café")
        self.assertEqual(d.wait_recorded(3)[2], template + "caf%E9&src=os")
        self.assertEqual(site.paths(), fetched)

        # Nor does the next start, or a search after it.
        d.stop_program()
        self.d.start_strip(with_network=True)
        d.search_with_typed_keys("crème")
        self.assertEqual(d.wait_recorded(4)[3],
                         "http://search.example/find?q=cr%E8me&from=e2e")
        self.assertEqual(site.paths(), fetched)
        self.assert_network_loaded(False)
        self.assertEqual(d.file("engines.dat"), stored)

    def test_no_description_and_post_only_each_give_a_message(self):
        d, site = self.d, self.site
        self.serve("/plain.html", "no-link.html")
        self.serve("/post.html", b"<link rel=search type=application/opensearchdescription+xml"
                                 b" href=/os/post-only.xml>")
        self.serve("/os/post-only.xml", "post-only.xml", DESCRIPTION)
        self.open_editor()
        before = d.file("engines.dat")

        self.ask_from_website(self.origin + "/plain.html")
        box = self.d.wait_alert()
        self.assertEqual((box["title"], box["buttons"]), ("Seekstrip", ["OK"]))
        self.assertIn("Add the engine by example instead", box["text"])
        self.d.answer_alert(box, "OK")

        self.ask_from_website(self.origin + "/post.html")
        box = self.d.wait_alert()
        self.assertIn("POST", box["text"])
        self.d.answer_alert(box, "OK")
        self.assertEqual(self.d.dialog_text(EDITOR, "Search URL:"), "")
        self.assertFalse(self.d.enabled(EDITOR, "push button", "OK"))

        self.d.click_in(EDITOR, "push button", "Cancel")
        self.d.wait_window_gone(EDITOR)
        self.d.close_options_with_ok()
        self.assertEqual(d.file("engines.dat"), before)
        self.assertEqual(before, crlf(TEST))
        self.assertEqual(site.paths(), ["/plain.html", "/post.html", "/os/post-only.xml"])


if __name__ == "__main__":
    main()
