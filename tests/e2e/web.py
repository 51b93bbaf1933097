"""The driver's methods for the web the program may reach: web sites on the loopback
(127.0.0.1) that a test makes, whose logs show every request the program made, and what
the program has loaded to reach them."""

import http.server
import struct
import threading
import zlib

from session import TIMEOUT

# The program's network module, which it loads from beside itself on its first request.
NETWORK_MODULE = "libseekstrip-network.so"


class LoopbackSite:
    """See Desktop.serve_site."""

    def __init__(self, answers):
        site = self
        self.answers = dict(answers)
        self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                site.requests.append(self.path)
                status, kind, body, *late = site.answers.get(
                    self.path, (404, "text/plain", b"not here"))
                if late:  # a slow site: the answer waits for the test's event
                    late[0].wait(TIMEOUT)
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.port}{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()

    @staticmethod
    def png(side, rgb):
        """A PNG of one colour, `side` pixels square."""
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        rows = (b"\0" + bytes(rgb) * side) * side
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class WebDriver:
    def serve_site(self, answers):
        """A web site on the loopback (127.0.0.1, a free port) for the program to ask:
        `answers` maps a path to (status, content type, body bytes[, a threading.Event
        the answer waits for]); any other path is 404.
        It logs the paths asked for (requests) and stops with the test (close)."""
        return LoopbackSite(answers)

    def has_loaded(self, library):
        """Whether the program under test has this library (file name, version suffixes
        aside) mapped into its memory."""
        self.check_alive()
        with open(f"/proc/{self.program.pid}/maps") as f:
            return any(line.rstrip().rsplit("/", 1)[-1].startswith(library)
                       for line in f if "/" in line)
