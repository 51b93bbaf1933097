#!/usr/bin/env bash
# Builds the libFuzzer targets (the settings, engine and history file loaders, each through
# a save and a reload, and the query encoder) with clang, AddressSanitizer and UBSan, and
# runs each of them.
#
#   bash scripts/fuzz.sh                 bounded run: 20000 runs per target (ctest -L fuzz)
#   bash scripts/fuzz.sh --runs N        N runs per target
#   bash scripts/fuzz.sh --seconds N     the longer run: N seconds per target
#   --build-dir DIR                      build folder (default: build-fuzz/)
#
# New inputs are kept in <build folder>/tests/fuzz/corpus/<target>/, so a later run starts
# where the last one stopped; an input that shows a fault is saved in
# <build folder>/tests/fuzz/findings/ and the run fails. Replay one with
# <build folder>/tests/fuzz/fuzz_<target> <input file>.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build-fuzz"
runs=20000
seconds=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N | --seconds N] [--build-dir DIR]" >&2; exit 2 ;;
  esac
done

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DSEEKSTRIP_FUZZ=ON \
  -DSEEKSTRIP_FUZZ_RUNS="$runs" >/dev/null
cmake --build "$build_dir" --target seekstrip_fuzz_targets -j 2

if [[ -z "$seconds" ]]; then
  ctest --test-dir "$build_dir" -L fuzz --output-on-failure
  exit
fi

fuzz_dir="$build_dir/tests/fuzz"
failed=0
for target in settings engines history encoder; do
  echo "== fuzz_$target for $seconds s"
  "$fuzz_dir/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$fuzz_dir/findings/$target-" \
    "$fuzz_dir/corpus/$target" "$root/tests/fuzz/seeds/$target" 2>&1 |
    grep -vE '^#[0-9]+.*(NEW|REDUCE|pulse)' || failed=1
done
exit "$failed"
