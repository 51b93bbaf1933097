#!/usr/bin/env python3
"""Runs Seekstrip's benchmarks on a private desktop and prints the table.

bench.py BUILD_DIR OUT_DIR starts the end-to-end tests' desktop (tests/e2e/desktop.py:
Xvfb, a session bus, openbox, trayer) and measures, side by side with the baseline
(bench_baseline, the same five controls with no logic):
  start-up    exec to the strip mapped and painted (bench_startup), interleaved runs,
              and the instruction count to the first paint under callgrind;
  memory      peak RSS (VmHWM) and PSS 300 ms after the paint, work after the first
              frame included;
  search      Enter until the chosen browser has started (bench_search), at several
              history sizes, against the file rewrite plus a program start;
  files       LoadHistory and LoadEngines against reading and splitting (bench_files).
It writes OUT_DIR/results.txt (the table), OUT_DIR/search.dat, OUT_DIR/scaling.png and
OUT_DIR/first-paint-*.png (what each program's window showed when its paint was counted).
Nothing here asserts anything: the targets are printed beside the figures.
"""

import glob
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from desktop import Desktop, settings_lines, write_crlf  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
OUT = os.path.abspath(sys.argv[2])
RUNS = int(os.environ.get("BENCH_RUNS", "51"))
SEARCH_REPS = int(os.environ.get("BENCH_SEARCH_REPS", "21"))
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


def prepare(folder, history, engines, settings):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy2(os.path.join(BUILD, "seekstrip"), os.path.join(folder, "seekstrip"))
    write_crlf(os.path.join(folder, "seekstrip.ini"), settings)
    write_crlf(os.path.join(folder, "history.dat"), history)
    write_crlf(os.path.join(folder, "engines.dat"), engines)
    return os.path.join(folder, "seekstrip")


def parse(line):
    return {k: float(v) for k, v in (w.split("=", 1) for w in line.split())}


def run(desk, argv, timeout=300):
    r = subprocess.run(argv, env=desk.env, capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)}: {r.stderr.strip()}")
    return parse(r.stdout.strip().splitlines()[-1])


def stats(values):
    return statistics.median(values), min(values), max(values)


def callgrind_instructions(desk, program, workdir):
    """Instructions from exec to the end of the first frame, and after it.

    Callgrind dumps its counts each time Qt's paint-and-flush of a window returns, so the
    first dump ends exactly where the first frame has been handed to the X server, with no
    lag; the probe asks for one more dump once the program has settled. Everything after
    the first dump is what the program did after its first frame."""
    out = os.path.join(workdir, "callgrind.out")
    for old in glob.glob(out + "*"):
        os.remove(old)
    run(desk, [os.path.join(BUILD, "bench", "bench_startup"), "--timeout", "240000",
               "--callgrind-dump", "--", "/usr/bin/valgrind", "--tool=callgrind",
               "--dump-instr=no", "--dump-after=QWidgetRepaintManager::paintAndFlush*",
               "--callgrind-out-file=" + out, program], timeout=400)
    dumps = sorted((p for p in glob.glob(out + ".*") if p.rsplit(".", 1)[1].isdigit()),
                   key=lambda p: int(p.rsplit(".", 1)[1]))
    if len(dumps) < 2:
        raise RuntimeError(f"callgrind wrote {len(dumps)} dumps")
    counts = []
    for path in dumps:
        with open(path) as f:
            totals = [int(line.split()[1]) for line in f
                      if line.startswith(("totals:", "summary:"))]
        if totals:
            counts.append(totals[0])
        elif path == dumps[0]:
            raise RuntimeError(f"no totals in {path}")
        # else: a frame's dump cut short when the probe ended the program (the text cursor
        # blinks, and each blink is a frame); the work after the paint is a little short.
    return counts[0], sum(counts[1:])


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
        }
        # A first run of each warms the page and font caches and keeps a picture of the
        # pixels that counted as its first paint.
        for name, program in programs.items():
            ppm = os.path.join(OUT, f"first-paint-{name}.ppm")
            run(desk, [probe, "--save-paint", ppm, "--", program])
            subprocess.run(["convert", ppm, ppm[:-4] + ".png"], check=False)
            os.remove(ppm)

        # 1 + 2. Start-up and memory: interleaved, the order turning each round.
        results = {name: [] for name in programs}
        names = list(programs)
        for r in range(RUNS):
            for name in names[r % 3:] + names[:r % 3]:
                results[name].append(run(desk, [probe, "--settle", "300", "--",
                                                 programs[name]]))
        instructions = {name: callgrind_instructions(desk, prog, work)
                        for name, prog in programs.items()}

        say(f"Start-up: exec to the strip mapped and painted, {RUNS} interleaved runs each "
            "(Xvfb + openbox)")
        say(f"{'program':<26}{'mapped ms':>11}{'painted ms (median, min-max)':>32}"
            f"{'ratio':>8}{'instructions':>16}{'ratio':>8}{'after the paint':>17}")
        base_paint = statistics.median(r["painted_ms"] for r in results["baseline"])
        base_ir = instructions["baseline"][0]
        labels = {"baseline": "baseline (5 controls)", "empty": "Seekstrip, empty files",
                  "full": "Seekstrip, full files"}
        for name in names:
            mapped = statistics.median(r["mapped_ms"] for r in results[name])
            med, lo, hi = stats([r["painted_ms"] for r in results[name]])
            say(f"{labels[name]:<26}{mapped:>11.1f}{med:>14.1f} ({lo:6.1f} - {hi:6.1f})"
                f"{med / base_paint:>8.2f}{instructions[name][0]:>16,}"
                f"{instructions[name][0] / base_ir:>8.2f}{instructions[name][1]:>17,}")
        say("target: ratio <= 1.10 (wall median and instructions), empty and full files")
        say("(instructions: exec to the end of the first frame; after the paint: what the "
            "program did in the next 10 s")
        say(" under callgrind, the history file read after the first frame among it)")
        say()

        say("Memory 300 ms after the first paint (medians of the same runs)")
        say(f"{'program':<26}{'peak RSS (VmHWM) MB':>22}{'PSS MB':>10}{'peak - baseline':>18}")
        base_hwm = statistics.median(r["hwm_kb"] for r in results["baseline"]) / 1024
        for name in names:
            hwm = statistics.median(r["hwm_kb"] for r in results[name]) / 1024
            pss = statistics.median(r["pss_kb"] for r in results[name]) / 1024
            say(f"{labels[name]:<26}{hwm:>22.1f}{pss:>10.1f}{hwm - base_hwm:>+18.1f}")
        say("target: full files at most baseline + 5 MB")
        say()

        # 3. Search latency at each history size.
        stamp = os.path.join(BUILD, "bench", "bench_stamp")
        say(f"Search: Enter until the browser has started, {SEARCH_REPS} searches per size")
        say(f"{'entries':>8}{'search ms (median, min-max)':>32}"
            f"{'file write + start ms':>30}{'ratio':>8}")
        rows = []
        for n in SIZES:
            folder = os.path.join(work, f"search-{n}")
            prog = prepare(folder, history_lines(n), engine_lines(6),
                           settings_lines(DB="False", BP=f"{stamp} {folder}/browser.stamp",
                                          DE="Engine 0002"))
            s = run(desk, [os.path.join(BUILD, "bench", "bench_search"), "--reps",
                           str(SEARCH_REPS), "--stamp", stamp, "--", prog], timeout=600)
            rows.append((n, s))
            say(f"{n:>8}{s['search_med']:>14.2f} ({s['search_min']:6.2f} - "
                f"{s['search_max']:6.2f}){s['floor_med']:>12.2f} ({s['floor_min']:6.2f} - "
                f"{s['floor_max']:6.2f}){s['search_med'] / s['floor_med']:>8.2f}")
        say("target: at 32,767 entries at most 2 x the file write + start of the same run")
        say()
        with open(os.path.join(OUT, "search.dat"), "w") as f:
            f.write("# entries search_med search_min search_max floor_med floor_min floor_max\n")
            for n, s in rows:
                f.write(f"{n} {s['search_med']} {s['search_min']} {s['search_max']} "
                        f"{s['floor_med']} {s['floor_min']} {s['floor_max']}\n")

        # 4. Loading the full files.
        say("Files: loading the full files, median of 21 rounds")
        say(f"{'file':<10}{'lines':>8}{'Load ms':>10}{'read + split ms':>18}{'ratio':>8}")
        out = subprocess.run([os.path.join(BUILD, "bench", "bench_files"), programs["full"]
                              .rsplit("/", 1)[0], "21"], capture_output=True, text=True,
                             env=desk.env, check=True).stdout
        saves = []
        for line in out.strip().splitlines():
            words = dict(w.split("=", 1) for w in line.split())
            if "save_ms" in words:
                saves.append(words)
                continue
            load, split = float(words["load_ms"]), float(words["read_split_ms"])
            say(f"{words['file']:<10}{words['lines']:>8}{load:>10.2f}{split:>18.2f}"
                f"{load / split:>8.2f}")
        say("target: ratio <= 3")
        for words in saves:
            save, write = float(words["save_ms"]), float(words["write_ms"])
            say(f"(for the search: SaveHistory of {words['lines']} entries {save:.2f} ms, "
                f"the atomic write of its {int(words['bytes']):,} bytes {write:.2f} ms)")

    with open(os.path.join(OUT, "results.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    plot = os.path.join(OUT, "scaling.png")
    subprocess.run(["gnuplot", "-e", f"data='{os.path.join(OUT, 'search.dat')}'; "
                    f"out='{plot}'", os.path.join(HERE, "scaling.gp")], check=True)
    print(f"\nTable: {os.path.join(OUT, 'results.txt')}\nCurve: {plot}")


if __name__ == "__main__":
    main()
