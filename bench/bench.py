#!/usr/bin/env python3
"""Runs Seekstrip's benchmarks on a private desktop and prints the table.

bench.py BUILD_DIR OUT_DIR starts the end-to-end tests' desktop (tests/e2e/session.py:
Xvfb, a session bus, openbox, trayer) and measures, side by side with the baseline
(bench_baseline, the same five controls with no logic):
  start-up    exec to the strip mapped and painted (bench_startup), interleaved runs;
  instructions under callgrind: exec to the end of the first frame, and to ready (the
              first frame and the work deferred after it: the history file's read);
  second start  the program started again while it runs, as a desktop shortcut does:
              exec to the end of that start, and whether the running strip came forward
              focused, against the baseline's start-up; its instructions under callgrind;
  memory      peak RSS (VmHWM) and PSS 300 ms after the paint, work after the first
              frame included;
  search      Enter until the chosen browser has started (bench_search), at several
              history sizes, against the file rewrite plus a program start;
  files       LoadHistory and LoadEngines against reading and splitting (bench_files).
Each ratio comes with its spread: a 95 % bootstrap interval of the ratio of medians for
timed runs, the lowest and highest ratio of the callgrind rounds for instructions.
A start that fails is tried once more and reported below the table; a sample that fails
twice is left out and reported, and only a measurement without any sample ends the run.
It writes OUT_DIR/results.txt (the table), OUT_DIR/search.dat, OUT_DIR/scaling.png and
OUT_DIR/first-paint-*.png (what each program's window showed when its paint was counted).
Nothing here asserts anything: the targets are printed beside the figures.
Environment: BENCH_RUNS (start-up rounds, 51), BENCH_SEARCH_REPS (21), BENCH_IR_RUNS
(callgrind rounds, 3), BENCH_AGAIN (second starts, 31), BENCH_FILES_RUNS (5).
"""

import glob
import os
import random
import shutil
import statistics
import subprocess
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from program import Desktop  # noqa: E402
from program_files import settings_lines, write_crlf  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
OUT = os.path.abspath(sys.argv[2])
RUNS = int(os.environ.get("BENCH_RUNS", "51"))
SEARCH_REPS = int(os.environ.get("BENCH_SEARCH_REPS", "21"))
IR_RUNS = int(os.environ.get("BENCH_IR_RUNS", "3"))
AGAIN = int(os.environ.get("BENCH_AGAIN", "31"))
FILES_REPEATS = int(os.environ.get("BENCH_FILES_RUNS", "5"))
FAILURES = []  # every failed attempt, reported below the table
SIZES = [10, 100, 1000, 10000, 32767]
FULL_HISTORY, FULL_ENGINES = 32767, 1000

TOPICS = ["weather in paris", "qt combo box model", "cheap flights to lisbon",
          "caf\u00e9 near the station", "how to fix a bike chain", "debian 12 release notes",
          "na\u00efve bayes example", "train times york", "recipe for pancakes",
          "x11 damage extension"]


def history_lines(n):
    # Varied texts of 20 to 40 characters, a tenth of them with a Windows-1252 letter.
    return [f"{TOPICS[i % len(TOPICS)]} {i}" for i in range(n)]


def engine_lines(n):
    return [f"Engine {i:04d}|http://search{i}.example.com/find?lang=en&q=|&page=1"
            for i in range(n)]


def icon_png(side, rgb):
    """A PNG of one colour, `side` pixels square, as the program stores an engine's icon."""
    row = b"\0" + bytes(rgb) * side

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * side)) + chunk(b"IEND", b""))


def icon_engine_lines(n, every=10):
    """`n` engines, every `every`-th of them (the first among them) with an icon= pair."""
    return [line + (f"||icon=search{i}.example.com.png" if i % every == 0 else "")
            for i, line in enumerate(engine_lines(n))]


def store_icons(folder, n, every=10):
    """The icon files that icon_engine_lines names, in the program's icons folder."""
    icons = os.path.join(folder, "icons")
    os.makedirs(icons, exist_ok=True)
    for i in range(0, n, every):
        with open(os.path.join(icons, f"search{i}.example.com.png"), "wb") as f:
            f.write(icon_png(16, (i % 256, (i * 7) % 256, 200)))


def prepare(folder, history, engines, settings):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy2(os.path.join(BUILD, "seekstrip"), os.path.join(folder, "seekstrip"))
    write_crlf(os.path.join(folder, "seekstrip.ini"), settings)
    write_crlf(os.path.join(folder, "history.dat"), history)
    write_crlf(os.path.join(folder, "engines.dat"), engines)
    return os.path.join(folder, "seekstrip")


def parse(line):
    """"key=value ..." into numbers; a value with commas is a list of samples."""
    out = {}
    for k, v in (w.split("=", 1) for w in line.split()):
        out[k] = [float(x) for x in v.split(",") if x] if "," in v else float(v)
    return out


def run(desk, argv, timeout=300):
    """The probe's last line (and its "again" lines); a failed run is tried once more."""
    for attempt in (1, 2):
        try:
            r = subprocess.run(argv, env=desk.env, capture_output=True, text=True,
                               timeout=timeout)
            lines = r.stdout.strip().splitlines()
            if r.returncode == 0 and lines:
                result = parse(lines[-1])
                result["again"] = [parse(x) for x in lines if x.startswith("again_ms=")]
                return result
            why = r.stderr.strip() or f"exit status {r.returncode}"
        except subprocess.TimeoutExpired:
            why = f"no answer within {timeout} s"
        FAILURES.append(f"attempt {attempt}: {os.path.basename(argv[0])} "
                        f"{os.path.basename(argv[-1])}: {why}")
        print(f"  ({FAILURES[-1]})", flush=True)
    raise RuntimeError(f"{' '.join(argv)}: failed twice: {why}")


def stats(values):
    return statistics.median(values), min(values), max(values)


BOOTSTRAP = random.Random(15)


def ratio_interval(top, bottom, rounds=2000):
    """A 95 % bootstrap interval of median(top) / median(bottom)."""
    ratios = sorted(statistics.median(BOOTSTRAP.choices(top, k=len(top))) /
                    statistics.median(BOOTSTRAP.choices(bottom, k=len(bottom)))
                    for _ in range(rounds))
    return ratios[int(rounds * 0.025)], ratios[int(rounds * 0.975) - 1]


def difference_interval(top, bottom, rounds=2000):
    """A 95 % bootstrap interval of median(top) - median(bottom)."""
    diffs = sorted(statistics.median(BOOTSTRAP.choices(top, k=len(top))) -
                   statistics.median(BOOTSTRAP.choices(bottom, k=len(bottom)))
                   for _ in range(rounds))
    return diffs[int(rounds * 0.025)], diffs[int(rounds * 0.975) - 1]


def spread(values):
    return f"[{min(values):.2f}-{max(values):.2f}]"


def totals(path):
    with open(path) as f:
        found = [int(line.split()[1]) for line in f if line.startswith(("totals:", "summary:"))]
    return found[0] if found else None


def trigger(path):
    with open(path) as f:
        for line in f:
            if line.startswith("desc: Trigger:"):
                return line
            if line.startswith(("fn=", "totals:")):
                break
    return ""


def callgrind_instructions(desk, program, workdir):
    """Instructions from exec to the end of the first frame, and to ready.

    Callgrind dumps its counts each time Qt's paint-and-flush of a window returns, so the
    first dump ends exactly where the first frame has been handed to the X server, with no
    lag; it dumps too when the work deferred after that frame (the history's read) has
    ended, and the probe asks for one more dump once the program has settled. Ready is
    the sum of the dumps up to the end of the deferred work (the first frame for a
    program that defers nothing)."""
    out = os.path.join(workdir, "callgrind.out")
    for old in glob.glob(out + "*"):
        os.remove(old)
    run(desk, [os.path.join(BUILD, "bench", "bench_startup"), "--timeout", "240000",
               "--callgrind-dump", "--", "/usr/bin/valgrind", "--tool=callgrind",
               "--dump-instr=no", "--dump-after=QWidgetRepaintManager::paintAndFlush*",
               "--dump-after=*ShowPendingHistory*",
               "--callgrind-out-file=" + out, program], timeout=400)
    dumps = sorted((p for p in glob.glob(out + ".*") if p.rsplit(".", 1)[1].isdigit()),
                   key=lambda p: int(p.rsplit(".", 1)[1]))
    if len(dumps) < 2:
        raise RuntimeError(f"callgrind wrote {len(dumps)} dumps")
    first = totals(dumps[0])
    if first is None:
        raise RuntimeError(f"no totals in {dumps[0]}")
    ready, running = first, first
    for path in dumps[1:]:
        count = totals(path)
        # None: a frame's dump cut short when the probe ended the program (the text cursor
        # blinks, and each blink is a frame).
        running += count or 0
        if "ShowPendingHistory" in trigger(path):
            ready = running
    return first, ready


def plain_instructions(desk, program, workdir):
    """Instructions of a program that runs to its end by itself, under callgrind."""
    out = os.path.join(workdir, "callgrind-plain.out")
    subprocess.run(["/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                    program], env=desk.env, capture_output=True, check=True, timeout=300)
    return totals(out)


def second_start_instructions(desk, program, workdir):
    """Instructions of one later start while `program` runs, under callgrind."""
    out = os.path.join(workdir, "callgrind-again.out")
    for old in glob.glob(out + "*"):
        os.remove(old)
    r = run(desk, [os.path.join(BUILD, "bench", "bench_startup"), "--settle", "300",
                   "--again", "1", "--again-via", "/usr/bin/valgrind", "--again-via",
                   "--tool=callgrind", "--again-via", "--callgrind-out-file=" + out,
                   "--", program], timeout=400)
    count = totals(out) if os.path.exists(out) else None
    if count is None or not r["again"] or r["again"][0]["status"] != 0:
        raise RuntimeError(f"the later start under callgrind failed: {r}")
    return count, out


def main():
    os.makedirs(OUT, exist_ok=True)
    probe = os.path.join(BUILD, "bench", "bench_startup")
    baseline = os.path.join(BUILD, "bench", "bench_baseline")
    lines = []

    def say(text=""):
        print(text, flush=True)
        lines.append(text)

    with Desktop("bench") as desk:
        work = os.path.join(desk.tmp, "bench")
        settings = settings_lines()
        programs = {
            "baseline": baseline,
            "empty": prepare(os.path.join(work, "empty"), [], [], settings),
            "full": prepare(os.path.join(work, "full"), history_lines(FULL_HISTORY),
                            engine_lines(FULL_ENGINES), settings),
            # The full files, a tenth of the engines with an icon file each.
            "icons": prepare(os.path.join(work, "icons"), history_lines(FULL_HISTORY),
                             icon_engine_lines(FULL_ENGINES), settings),
        }
        store_icons(os.path.join(work, "icons"), FULL_ENGINES)
        # A first run of each warms the page and font caches and keeps a picture of the
        # pixels that counted as its first paint.
        for name, program in programs.items():
            ppm = os.path.join(OUT, f"first-paint-{name}.ppm")
            run(desk, [probe, "--timeout", "60000", "--save-paint", ppm, "--", program])
            subprocess.run(["convert", ppm, ppm[:-4] + ".png"], check=False)
            os.remove(ppm)

        # 1 + 2. Start-up and memory: interleaved, the order turning each round. A sample
        # that failed twice is left out (and reported).
        results = {name: [] for name in programs}
        names = list(programs)
        for r in range(RUNS):
            for name in names[r % len(names):] + names[:r % len(names)]:
                try:
                    results[name].append(run(desk, [probe, "--timeout", "60000", "--settle",
                                                    "300", "--", programs[name]]))
                except RuntimeError as e:
                    FAILURES.append(f"left out: {name}, round {r + 1}: {e}")
        # The later start, while the full strip runs: its own wall time, its exit status,
        # and the running strip focused again.
        floor = os.path.join(BUILD, "bench", "bench_qtfloor")
        again = run(desk, [probe, "--timeout", "60000", "--settle", "300", "--again", str(AGAIN),
                           "--again-floor", floor, "--", programs["full"]], timeout=900)["again"]
        ir = {name: [] for name in programs}
        ir_again, ir_floor = [], []
        for _ in range(IR_RUNS):
            ir_floor.append(plain_instructions(desk, floor, work))
            for name, prog in programs.items():
                ir[name].append(callgrind_instructions(desk, prog, work))
            count, again_out = second_start_instructions(desk, programs["full"], work)
            ir_again.append(count)
        where = subprocess.run(["callgrind_annotate", "--inclusive=yes", again_out],
                               capture_output=True, text=True).stdout
        with open(os.path.join(OUT, "second-start.callgrind.txt"), "w") as f:
            f.write(where)

        paint = {name: [r["painted_ms"] for r in results[name]] for name in names}
        say(f"Start-up: exec to the strip mapped and painted, {RUNS} interleaved runs each "
            f"(Xvfb + openbox); {', '.join(str(len(paint[n])) for n in names)} samples")
        say(f"{'program':<26}{'mapped ms':>11}{'painted ms (median, min-max)':>32}"
            f"{'ratio [95% interval]':>24}")
        labels = {"baseline": "baseline (5 controls)", "empty": "Seekstrip, empty files",
                  "full": "Seekstrip, full files", "icons": "full, 100 engine icons"}
        for name in names:
            mapped = statistics.median(r["mapped_ms"] for r in results[name])
            med, lo, hi = stats(paint[name])
            ratio = med / statistics.median(paint["baseline"])
            low, high = ratio_interval(paint[name], paint["baseline"])
            say(f"{labels[name]:<26}{mapped:>11.1f}{med:>14.1f} ({lo:6.1f} - {hi:6.1f})"
                f"{ratio:>10.2f} [{low:.2f}-{high:.2f}]")
        say("target: full files (and with icons), wall ratio <= 1.10")
        say()

        say(f"Instructions under callgrind, {IR_RUNS} rounds (median; ratio to the "
            "baseline's first frame, [lowest-highest] of the rounds)")
        say(f"{'program':<26}{'first frame':>14}{'ratio':>16}{'to ready':>14}{'ratio':>16}")
        base_ir = [f for f, _ in ir["baseline"]]
        for name in names:
            first = [f for f, _ in ir[name]]
            ready = [r for _, r in ir[name]]
            rf = [f / b for f, b in zip(first, base_ir)]
            rr = [r / b for r, b in zip(ready, base_ir)]
            say(f"{labels[name]:<26}{int(statistics.median(first)):>14,}"
                f"{statistics.median(rf):>6.2f} {spread(rf):>9}"
                f"{int(statistics.median(ready)):>14,}{statistics.median(rr):>6.2f} "
                f"{spread(rr):>9}")
        say("target: full files, first frame <= 1.05, to ready <= 1.15; with icons, first "
            "frame <= 1.05, to ready <= 1.10")
        say("(to ready: the first frame and the work deferred after it, the history "
            "file's read and the selected engine's icon)")
        say()

        say(f"Second start: the program started again while the full strip runs, "
            f"{len(again)} times")
        ok = [a for a in again if a["status"] == 0 and a["focused_ms"] >= 0
              and a["strips"] == 1]
        times = [a["again_ms"] for a in again]
        med, lo, hi = stats(times)
        low, high = ratio_interval(times, paint["baseline"])
        say(f"{'exec to its end ms (median, min-max)':<40}{med:>8.1f} ({lo:6.1f} - {hi:6.1f})")
        start_ratio = med / statistics.median(paint["baseline"])
        say(f"{'ratio to the baseline start-up':<40}{start_ratio:>8.2f} [{low:.2f}-{high:.2f}]")
        focused = [a["focused_ms"] for a in again if a["focused_ms"] >= 0]
        if focused:
            say(f"{'exec to the strip focused ms (median)':<40}{statistics.median(focused):>8.1f}")
        say(f"{'ended 0, one strip, focused':<40}{len(ok):>8} of {len(again)}")
        floors = [a["floor_ms"] for a in again]
        low, high = ratio_interval(floors, paint["baseline"])
        say(f"{'floor: links Qt, returns ms (median)':<40}{statistics.median(floors):>8.1f} "
            f"({min(floors):6.1f} - {max(floors):6.1f}), ratio "
            f"{statistics.median(floors) / statistics.median(paint['baseline']):.2f} "
            f"[{low:.2f}-{high:.2f}]")
        ratios = [c / b for c, b in zip(ir_again, base_ir)]
        say(f"{'instructions (median, min-max)':<40}{int(statistics.median(ir_again)):>12,}"
            f" ({min(ir_again):,} - {max(ir_again):,})")
        say(f"{'ratio to the baseline first frame':<40}{statistics.median(ratios):>8.2f} "
            f"{spread(ratios)}")
        floor_ir = int(statistics.median(ir_floor))
        say(f"{'floor: links Qt, returns (instructions)':<40}{floor_ir:>12,}")
        say("(where a second start's instructions go: "
            "second-start.callgrind.txt beside the table)")
        say("target: <= 20,000,000 instructions, wall ratio <= 0.30, one strip focused")
        say()

        say("Memory 300 ms after the first paint (medians of the same runs)")
        say(f"{'program':<26}{'peak RSS (VmHWM) MB':>22}{'PSS MB':>10}"
            f"{'peak - baseline [95% interval]':>32}")
        base_hwm = [r["hwm_kb"] / 1024 for r in results["baseline"]]
        for name in names:
            hwm = [r["hwm_kb"] / 1024 for r in results[name]]
            pss = statistics.median(r["pss_kb"] for r in results[name]) / 1024
            low, high = difference_interval(hwm, base_hwm)
            say(f"{labels[name]:<26}{statistics.median(hwm):>22.1f}{pss:>10.1f}"
                f"{statistics.median(hwm) - statistics.median(base_hwm):>+16.1f}"
                f" [{low:+.1f} {high:+.1f}]")
        say("target: full files (and with icons) at most baseline + 2.5 MB")
        say()

        # 3. Search latency at each history size.
        stamp = os.path.join(BUILD, "bench", "bench_stamp")
        say(f"Search: Enter until the browser has started, {SEARCH_REPS} searches per size")
        say(f"{'entries':>8}{'search ms (median, min-max)':>32}"
            f"{'file write + start ms':>30}{'ratio [95% interval]':>24}")
        rows = []
        for n in SIZES:
            folder = os.path.join(work, f"search-{n}")
            prog = prepare(folder, history_lines(n), engine_lines(6),
                           settings_lines(DB="False", BP=f"{stamp} {folder}/browser.stamp",
                                          DE="Engine 0002"))
            s = run(desk, [os.path.join(BUILD, "bench", "bench_search"), "--reps",
                           str(SEARCH_REPS), "--stamp", stamp, "--", prog], timeout=600)
            rows.append((n, s))
            low, high = ratio_interval(s["search_all"], s["floor_all"])
            say(f"{n:>8}{s['search_med']:>14.2f} ({s['search_min']:6.2f} - "
                f"{s['search_max']:6.2f}){s['floor_med']:>12.2f} ({s['floor_min']:6.2f} - "
                f"{s['floor_max']:6.2f}){s['search_med'] / s['floor_med']:>10.2f} "
                f"[{low:.2f}-{high:.2f}]")
        say("target: at 32,767 entries at most 1.3 x the file write + start of the same run")
        say()
        with open(os.path.join(OUT, "search.dat"), "w") as f:
            f.write("# entries search_med search_min search_max floor_med floor_min floor_max\n")
            for n, s in rows:
                f.write(f"{n} {s['search_med']} {s['search_min']} {s['search_max']} "
                        f"{s['floor_med']} {s['floor_min']} {s['floor_max']}\n")

        # 4. Loading the full files: FILES_REPEATS runs of 21 rounds each, for the spread.
        say(f"Files: loading the full files, median of 21 rounds, {FILES_REPEATS} runs "
            "(median of the runs' ratios, [lowest-highest])")
        say(f"{'file':<10}{'lines':>8}{'Load ms':>10}{'read + split ms':>18}"
            f"{'ratio':>8}{'':>14}")
        runs = []
        for _ in range(FILES_REPEATS):
            out = subprocess.run([os.path.join(BUILD, "bench", "bench_files"),
                                  programs["full"].rsplit("/", 1)[0], "21"],
                                 capture_output=True, text=True, env=desk.env,
                                 check=True).stdout
            runs.append([dict(w.split("=", 1) for w in line.split())
                         for line in out.strip().splitlines()])
        for i, words in enumerate(runs[0]):
            each = [r[i] for r in runs]
            if "save_ms" in words:
                save = statistics.median(float(w["save_ms"]) for w in each)
                write = statistics.median(float(w["write_ms"]) for w in each)
                say(f"(for the search: SaveHistory of {words['lines']} entries {save:.2f} ms, "
                    f"the atomic write of its {int(words['bytes']):,} bytes {write:.2f} ms)")
                continue
            load = statistics.median(float(w["load_ms"]) for w in each)
            split = statistics.median(float(w["read_split_ms"]) for w in each)
            ratios = [float(w["load_ms"]) / float(w["read_split_ms"]) for w in each]
            say(f"{words['file']:<10}{words['lines']:>8}{load:>10.2f}{split:>18.2f}"
                f"{statistics.median(ratios):>8.2f} {spread(ratios):>13}")
        say("target: ratio <= 3")

    say()
    if FAILURES:
        say(f"Failed starts ({len(FAILURES)}; each tried once more):")
        for failure in FAILURES:
            say("  " + failure)
    else:
        say("Failed starts: none")
    with open(os.path.join(OUT, "results.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    plot = os.path.join(OUT, "scaling.png")
    subprocess.run(["gnuplot", "-e", f"data='{os.path.join(OUT, 'search.dat')}'; "
                    f"out='{plot}'", os.path.join(HERE, "scaling.gp")], check=True)
    print(f"\nTable: {os.path.join(OUT, 'results.txt')}\nCurve: {plot}")


if __name__ == "__main__":
    main()
