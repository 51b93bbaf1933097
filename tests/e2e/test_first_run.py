"""First run in an empty folder, and the next start with the files it wrote."""
import os
import signal
import stat

from program import ProgramTestCase, main
from program_files import TWIPS_PER_PIXEL, default_left, parse_settings
from session import poll

ENGINES = [  # name, end of the prefix, suffix
    ("AltaVista", "/cgi-bin/query?pg=q&spage=search%2Fresults.htm&q=", "&stype=stext"),
    ("Excite", "/search.gw?", ""),
    ("Google", "/search?q=", ""),
    ("HotBot", "/?MT=", "&SM=MC&DV=0&LG=any&DC=10&DE=2&AM1=MC"),
    ("Lycos", "/srch/?lpv=1&loc=searchhp&query=", "&x=33&y=7"),
    ("Yahoo", "/bin/search?p=", ""),
]


class FirstRunTest(ProgramTestCase):
    desktop_name = "first-run"

    def test_first_run_writes_files_places_strip_and_focuses_search_box(self):
        d = self.d
        d.start_program()
        strip = d.strip_window()
        settings = poll("the settings file", lambda: d.file("seekstrip.ini"))
        poll("the strip at the top", lambda: d.geometry(strip["id"])[1] == 0)
        d.screenshot("strip-shown")

        # The default place comes from this screen and the strip's real outer width.
        left = default_left(strip["w"])
        self.assertEqual(settings, (f"T|0\r\nL|{left}\r\nSM|False\r\nDB|True\r\nAOT|True\r\n"
                                    "LD|False\r\nDCM|False\r\nBP|\r\nDE|AltaVista\r\n").encode())
        self.assertEqual(d.file("history.dat"), b"")
        # The search history is private; the other two files follow the umask.
        umask = os.umask(0o22)
        os.umask(umask)
        self.assertEqual(stat.S_IMODE(os.stat(d.program_file("history.dat")).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(d.program_file("seekstrip.ini")).st_mode),
                         0o666 & ~umask)
        engines = d.file("engines.dat")
        self.assertTrue(engines.endswith(b"\r\n"))
        lines = engines[:-2].decode("cp1252").split("\r\n")
        self.assertEqual(len(lines), 6, lines)
        for line, (name, path, suffix) in zip(lines, ENGINES):
            fields = line.split("|")
            self.assertEqual(len(fields), 3, line)
            self.assertEqual(fields[0], name)
            self.assertTrue(fields[1].startswith("http://") and fields[1].endswith(path), line)
            self.assertEqual(fields[2], suffix)

        # Mapped at the default place, topmost, active, and typing goes to the search box.
        poll("the strip at its default place", lambda: d.geometry(strip["id"])[:2]
             == (left // TWIPS_PER_PIXEL, 0))
        poll("the strip to be topmost (_NET_WM_STATE_ABOVE)",
             lambda: "_NET_WM_STATE_ABOVE" in d.net_wm_state(strip["id"]), timeout=5)
        d.wait_search_box_focused(strip)
        d.type_text("typed first")
        poll("the typed words in the search box",
             lambda: d.search_box_text() == "typed first")

    def test_next_start_uses_the_stored_place_and_is_topmost(self):
        d = self.d
        strip = d.start_strip()
        settings = parse_settings(poll("the settings file", lambda: d.file("seekstrip.ini")))
        before = d.file("seekstrip.ini")
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)
        self.assertEqual(d.file("seekstrip.ini"), before)

        strip = d.start_strip()
        x = int(settings["L"]) // TWIPS_PER_PIXEL
        poll("the strip at the stored place", lambda: d.geometry(strip["id"])[:2] == (x, 0))
        poll("the strip to be topmost (_NET_WM_STATE_ABOVE)",
             lambda: "_NET_WM_STATE_ABOVE" in d.net_wm_state(strip["id"]), timeout=5)


if __name__ == "__main__":
    main()
