"""The driver's methods for the web the program may reach: web sites on the loopback
(127.0.0.1) that a test makes, whose logs show every request the program made, and what
the program has loaded to reach them."""

import http.client
import http.server
import struct
import threading
import time
import zlib
from typing import NamedTuple

from session import TIMEOUT

# The program's network module, which it loads from beside itself on its first request.
NETWORK_MODULE = "libseekstrip-network.so"


class Answer(NamedTuple):
    """What a path of a LoopbackSite answers. A late answer waits for the test's
    threading.Event (`late`) or for `delay` seconds; `headers` are more (name, value)
    pairs."""
    status: int
    kind: str
    body: bytes
    late: threading.Event | None = None
    delay: float = 0
    headers: tuple = ()


class Request(NamedTuple):
    """One request as the site read it; `headers` looks names up in any case."""
    method: str
    path: str
    headers: http.client.HTTPMessage


NOT_HERE = Answer(404, "text/plain", b"not here")


class LoopbackSite:
    """See Desktop.serve_site."""

    def __init__(self, answers, otherwise=None):
        site = self
        self.answers = dict(answers)
        self.otherwise = otherwise or (lambda request: NOT_HERE)
        self.requests = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                request = Request(self.command, self.path, self.headers)
                site.requests.append(request)
                self.rfile.read(int(self.headers.get("Content-Length") or 0))
                site.answer(self, request)

            # Logged and answered alike, so that a test sees any request that is no GET.
            do_HEAD = do_POST = do_GET

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def answer(self, handler, request):
        entry = self.answers.get(request.path)
        answer = Answer(*entry) if entry else self.otherwise(request)
        if answer.late:
            answer.late.wait(TIMEOUT)
        time.sleep(answer.delay)
        try:
            handler.send_response(answer.status)
            handler.send_header("Content-Type", answer.kind)
            for name, value in answer.headers:
                handler.send_header(name, value)
            handler.send_header("Content-Length", str(len(answer.body)))
            handler.end_headers()
            if request.method != "HEAD":
                handler.wfile.write(answer.body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the program gave up on this request

    def paths(self):
        """The paths asked for, in order."""
        return [request.path for request in self.requests]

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
    def serve_site(self, answers, otherwise=None):
        """A web site on the loopback (127.0.0.1, a free port) for the program to ask, the
        one HTTP server of the end-to-end tests: `answers` maps a path (query included) to
        an Answer or a tuple of its fields (status, content type, body bytes[, late]); any
        other path gets what `otherwise(request)` returns, else 404. It logs every request,
        method, path and headers (requests; paths() for the paths alone), and stops with
        the test (close)."""
        return LoopbackSite(answers, otherwise)

    def has_loaded(self, library):
        """Whether the program under test has this library (file name, version suffixes
        aside) mapped into its memory."""
        self.check_alive()
        with open(f"/proc/{self.program.pid}/maps") as f:
            return any(line.rstrip().rsplit("/", 1)[-1].startswith(library)
                       for line in f if "/" in line)
