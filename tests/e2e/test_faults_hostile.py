"""Hostile input on the real program: shell syntax in addresses and in the browser path
reaches the browser as one literal argument and runs nothing; a 1 MB search; history and
engine files with NUL bytes, byte values the code page leaves undefined, a 10 MB line and
40,000 lines."""
import os
import signal

from program import ProgramTestCase, main
from program_files import crlf, settings_lines, write_crlf
from recorders import argv_records, make_argv_recorder
from session import poll

ENGINES = ["Test|http://search.example/find?q=|", "Other|http://other.example/?s=|"]


class HostileInputTest(ProgramTestCase):
    desktop_name = "faults-hostile"

    def markers(self, count):
        """Files that a command smuggled into the input would create."""
        return [os.path.join(self.d.tmp, "records", f"ran{i}") for i in range(count)]

    def assert_nothing_ran(self, paths):
        for path in paths:
            self.assertFalse(os.path.exists(path), f"{path} was created: a command ran")

    def choose_website(self):
        """The engine box's last item, Website, picked with the keyboard in its list."""
        self.d.choose_engine("Website")
        self.d.focus_search_box()

    def hostile_text(self, paths, lead=""):
        m = paths
        return (f"{lead}http://a.example/x;touch {m[0]}|touch {m[1]}&$(touch {m[2]})"
                f"`touch {m[3]}`'q' \"dq\" >{m[4]} \\ *")

    def test_shell_syntax_through_the_default_handler(self):
        d = self.d
        paths = self.markers(5)
        d.prepare(settings_lines(DE="Test"), ENGINES, [])
        d.start_strip()
        # Through an engine the text is encoded into the address.
        d.search("$(touch x);`y`|z")
        self.assertEqual(d.wait_recorded(1),
                         ["http://search.example/find?q=%24%28touch+x%29%3B%60y%60%7Cz"])
        # Through the Website item the typed text is the address itself.
        self.choose_website()
        address = self.hostile_text(paths)
        d.type_literally(address)
        d.key("Return")
        self.assertEqual(d.wait_recorded(2)[1], address)
        self.assert_nothing_ran(paths)
        poll("both in the history file", lambda: d.file("history.dat")
             == crlf(address.encode(), b"$(touch x);`y`|z"))

    def test_shell_syntax_in_the_browser_path_and_the_address(self):
        d = self.d
        paths = self.markers(8)
        record = os.path.join(d.tmp, "records", "chosen.txt")
        folder = os.path.join(d.tmp, f"we;ird $(touch {paths[5]}) `touch {paths[6]}` 'q' \"dq\" |x")
        browser = d.make_recorder(os.path.join(folder, "-browser & touch " + paths[7]), record)
        d.prepare(settings_lines(DB="False", BP=browser, DE="Test"), ENGINES, [])
        d.start_strip()
        self.choose_website()
        # A leading "-" too: the browser gets it as its one argument, as typed.
        address = self.hostile_text(paths, lead="-")
        d.type_literally(address)
        d.key("Return")
        self.assertEqual(d.wait_recorded(1, record), [address])
        d.focus_search_box()
        d.type_literally("--new-window; touch x")
        d.key("Return")
        self.assertEqual(d.wait_recorded(2, record)[1], "--new-window; touch x")
        self.assert_nothing_ran(paths)
        self.assertEqual(d.recorded(), [], "the default handler must not be used")

    def test_pasted_line_breaks_reach_the_browser_as_one_argument(self):
        d = self.d
        paths = self.markers(2)
        record = os.path.join(d.tmp, "records", "argv.bin")
        browser = make_argv_recorder(os.path.join(d.tmp, "argv browser", "browser"), record)
        d.prepare(settings_lines(DB="False", BP=browser, DE="Test"), ENGINES, ["older"])
        d.start_strip()
        self.choose_website()
        d.put_on_clipboard(f"http://a.example/one\ntouch {paths[0]}\r\n$(touch {paths[1]})\n")
        d.key("ctrl+v")
        pasted = poll("the pasted text in the search box",
                      lambda: (lambda t: t if t and "touch" in t else None)(d.search_box_text()))
        d.key("Return")
        starts = poll("the browser started", lambda: argv_records(record))
        self.assertEqual(starts, [[pasted]], "one start with one argument: the search box's text")
        self.assert_nothing_ran(paths)
        # The history file stays one search a line, whatever the box held.
        history = poll("the search in the history file", lambda: (
            lambda h: h if h != b"older\r\n" else None)(d.file("history.dat")))
        lines = history.split(b"\r\n")
        self.assertEqual(len(lines), 3, history)
        self.assertEqual(lines[1:], [b"older", b""])
        self.assertEqual(lines[0].decode("cp1252"),
                         pasted.replace("\r", " ").replace("\n", " "))

    def test_one_megabyte_search_from_the_history(self):
        d = self.d
        query = ("ab cd&" * 200000)[:1_000_000]
        d.prepare(settings_lines(DE="Test"), ENGINES, [query, "short"])
        d.start_strip()
        boxes = d.box_counter()
        d.key("Down")
        # The search box takes the first 32,767 characters, as any line edit does.
        shown = query[:32767]
        poll("the long search in the search box",
             lambda: len(d.search_box_text() or "") == len(shown))
        self.assertEqual(d.search_box_text(), shown)
        d.key("Return")
        self.assertEqual(boxes.recorded(1), ["http://search.example/find?q="
                                             + shown.replace(" ", "+").replace("&", "%26")])
        boxes.answer_all(settle=1)
        self.assertEqual(boxes.seen, [])
        # The history file keeps the 1 MB entry whole, under the search made from it.
        poll("the search on top of the history file", lambda: d.file("history.dat")
             == crlf(shown.encode(), query.encode(), b"short"))
        # Still running and taking searches.
        d.focus_search_box()
        d.search("after")
        self.assertEqual(d.wait_recorded(2)[1], "http://search.example/find?q=after")
        poll("the next search on top", lambda: d.file("history.dat")
             == crlf(b"after", shown.encode(), query.encode(), b"short"))
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(), 0)

    def test_files_with_nul_bytes_undefined_bytes_a_10_mb_line_and_40000_lines(self):
        d = self.d
        odd = [b"nul\x00inside", b"\x81\x8d\x8f\x90\x9d undefined in the code page",
               b"\xff\xfe\x00 high", b"x" * 10_000_000, b"\xe9t\xe9 caf\xe9"]
        history = odd + [b"line %d" % i for i in range(40_000)]
        engines = [b"Nul\x00Engine|http://nul.example/?q=|\x00",
                   b"Odd\x81\x90|http://odd.example/?q=|\x9d",
                   b"Long|http://long.example/" + b"y" * 10_000_000 + b"?q=|",
                   b"Test|http://search.example/find?q=|"] + [
                       b"E%d|http://e%d.example/?q=|" % (i, i) for i in range(40_000)]
        write_crlf(d.program_file("seekstrip.ini"), settings_lines(DE="Test"))
        with open(d.program_file("history.dat"), "wb") as f:
            f.write(crlf(*history))
        with open(d.program_file("engines.dat"), "wb") as f:
            f.write(crlf(*engines))
        engines_before = d.file("engines.dat")
        history_before = d.file("history.dat")
        # Listing every entry through the accessibility bus takes too long here: the strip
        # and the boxes are found through X alone, and the address shows the engine chosen.
        told = []

        def answer_boxes():
            for w in d.program_windows():
                if (w["state"] == "IsViewable" and w["name"] == "Seekstrip"
                        and ("DIALOG" in w["type"] or w["h"] > 80)):
                    told.append(w["id"])
                    d.xdotool("windowactivate", "--sync", w["id"])
                    d.xdotool("key", "--clearmodifiers", "Return")
                    poll("the box to close", lambda: d.window_gone(w["id"]))

        def strip_shown():
            answer_boxes()
            return d.shown_strips()

        d.start_program()
        strip = poll("the strip", strip_shown, timeout=60)[0]
        # Both lists hold more lines than a list takes: each is told of once, read up to
        # the limit, and not saved over, so that the lines past the limit stay.
        poll("the history's box", lambda: answer_boxes() or len(told) >= 2, timeout=60)
        d.click(strip["x"] + 120, strip["y"] + strip["h"] // 2)
        poll("the strip to be the active window", lambda: d.active_window() == strip["id"])
        d.key("ctrl+a")
        d.search("new")
        poll("the search", lambda: answer_boxes() or d.recorded(), timeout=60)
        self.assertEqual(d.recorded(), ["http://search.example/find?q=new"])
        # The history's refused save is told as it is refused.
        poll("the refused save's box", lambda: answer_boxes() or len(told) >= 3, timeout=60)
        d.program.send_signal(signal.SIGTERM)
        self.assertEqual(d.program_exited(timeout=60), 0)
        self.assertEqual(len(told), 3)
        self.assertTrue(d.file("history.dat") == history_before, "the history file changed")
        self.assertEqual(d.file("engines.dat"), engines_before)


if __name__ == "__main__":
    main()
