#!/usr/bin/env bash
# Seekstrip's benchmarks: builds in release mode (build-bench/), runs every benchmark on a
# private Xvfb + openbox desktop, prints the table and draws the search scaling curve.
# Usage: bash bench/run.sh   (BENCH_RUNS, BENCH_SEARCH_REPS, BENCH_IR_RUNS, BENCH_AGAIN and
# BENCH_FILES_RUNS change the number of runs; see bench.py)
# Benchmarks are never part of the test command and assert nothing about time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build-bench"
out_dir="$build_dir/bench-results"

bash "$root/scripts/deps.sh" bench
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2} \
  bash "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DSEEKSTRIP_BENCH=ON \
  -DBUILD_TESTING=OFF -- seekstrip bench_baseline bench_qtfloor bench_startup bench_stamp \
  bench_search bench_files bench_suggest
python3 "$root/bench/bench.py" "$build_dir" "$out_dir"
# Suggestions while typing: a keystroke on and off, and from answer to list.
"$build_dir/bench/bench_suggest" | tee "$out_dir/suggest.txt"
