"""The program's three files as the tests write and read them: Windows-1252 text with CR LF
after every line (seekstrip.ini holds `key|value` lines), and the twips its places are kept
in."""

from fractions import Fraction

from session import DPI, SCREEN_W, HarnessError

TWIPS_PER_PIXEL = 1440 // DPI
PROGRAM_FILES = ("seekstrip.ini", "engines.dat", "history.dat")


def crlf(*lines):
    """A program file's bytes the way the program writes them: each line, then CR LF. A text
    line is written in Windows-1252; a bytes line goes as it is."""
    return b"".join((line if isinstance(line, bytes) else line.encode("cp1252")) + b"\r\n"
                    for line in lines)


def write_crlf(path, lines):
    """Writes a program file the way the program does: Windows-1252, CR LF after every line."""
    with open(path, "wb") as f:
        f.write(crlf(*lines))


def settings_lines(**over):
    """The nine lines of seekstrip.ini; keyword arguments replace single values."""
    values = {"T": "0", "L": "0", "SM": "False", "DB": "True", "AOT": "True",
              "LD": "False", "DCM": "False", "BP": "", "DE": "AltaVista"}
    values.update({k: str(v) for k, v in over.items()})
    return [f"{k}|{values[k]}" for k in ("T", "L", "SM", "DB", "AOT", "LD", "DCM", "BP", "DE")]


def parse_settings(data):
    """seekstrip.ini bytes -> dict key -> value (asserts the CR LF form)."""
    text = data.decode("cp1252")
    if not text.endswith("\r\n"):
        raise HarnessError(f"settings file does not end with CR LF: {data!r}")
    lines = text[:-2].split("\r\n")
    return dict(line.split("|", 1) for line in lines)


def twips_round(value):
    """Nearest whole number, an exact half to the even neighbour."""
    return round(Fraction(value))


def default_left(strip_width_px, screen_w=SCREEN_W):
    """The default LeftPos for a strip this many pixels wide on a screen this wide."""
    s = screen_w * TWIPS_PER_PIXEL
    w = strip_width_px * TWIPS_PER_PIXEL
    return twips_round(Fraction(s - w) * Fraction(4, 5))
