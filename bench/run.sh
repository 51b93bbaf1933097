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

bash "$root/scripts/deps.sh" test
bench_pkgs=(gnuplot-nox valgrind libxcb-damage0-dev libxcb-xtest0-dev)
missing=()
for p in "${bench_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEEKSTRIP_BENCH=ON \
  -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build_dir" -j2 seekstrip bench_baseline bench_qtfloor bench_startup bench_stamp bench_search bench_files
python3 "$root/bench/bench.py" "$build_dir" "$out_dir"
