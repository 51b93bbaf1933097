"""Engine icons on the real desktop: "Fetch missing engine icons" asks the engine's site on
the loopback once, stores the icon and the engine's icon= pair, and the strip shows the
icon; no request at start-up, on opening the dialog, or at the next start."""
import os
import time

from program import ProgramTestCase, main
from program_files import settings_lines
from web import LoopbackSite
from session import poll
from dialogs import OPTIONS

DESCRIPTION = (b'<?xml version="1.0"?><OpenSearchDescription '
               b'xmlns="http://a9.com/-/spec/opensearch/1.1/"><ShortName>Loop</ShortName>'
               b'<Url type="text/html" template="http://127.0.0.1/s?q={searchTerms}"/>'
               b'<Image width="16" height="16">/icon.png</Image></OpenSearchDescription>')
PAGE = (b'<html><head><link rel="search" type="application/opensearchdescription+xml" '
        b'href="/os.xml"></head><body>Loop</body></html>')


class EngineIconsTest(ProgramTestCase):
    desktop_name = "dialogs-icons"

    def start_with_network(self):
        self.d.start_program(with_network=True)
        strip = self.d.strip_window()
        self.d.wait_search_box_focused(strip)
        return strip

    def test_fetch_missing_icons_asks_the_site_once(self):
        d = self.d
        site = d.serve_site({"/": (200, "text/html", PAGE),
                             "/os.xml": (200, "application/opensearchdescription+xml",
                                         DESCRIPTION),
                             "/icon.png": (200, "image/png", LoopbackSite.png(16, (255, 0, 0)))})
        self.addCleanup(site.close)
        line = f"Loop|{site.url('/find?q=')}|"
        d.prepare(settings_lines(DE="Loop"), [line], [])
        self.start_with_network()
        self.d.open_options()
        # A start and an opened dialog ask nothing (a request would be logged by now).
        time.sleep(1)
        self.assertEqual(site.paths(), [])
        self.d.options_tab("Maintenance")
        self.d.click_in(OPTIONS, "push button", "Fetch missing engine icons")
        box = self.d.wait_alert()
        self.assertEqual(box["text"], "Found icons for 1 of 1 search engine.")
        self.d.answer_alert(box, "OK")
        self.assertEqual(site.paths(), ["/", "/os.xml", "/icon.png"])
        icon = f"127.0.0.1_{site.port}.png"
        self.assertEqual(d.file("engines.dat"), f"{line}||icon={icon}\r\n".encode())
        with open(os.path.join(d.program_dir(), "icons", icon), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.d.close_options_with_ok()
        print("the strip with the engine's icon:", d.screenshot("strip-with-engine-icon"))

        # The next start shows the stored icon and asks nothing.
        d.stop_program()
        self.start_with_network()
        time.sleep(1)
        self.assertEqual(site.paths(), ["/", "/os.xml", "/icon.png"])
        poll("the engine file unchanged",
             lambda: d.file("engines.dat") == f"{line}||icon={icon}\r\n".encode())


if __name__ == "__main__":
    main()
