#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting (first, failing fast with the list of
# files), builds Seekstrip with its tests and runs every test:
#   1. the normal build: core, window (Qt's offscreen platform), end-to-end (each test
#      starts its own Xvfb, openbox, trayer and session bus), crash-safety and install tests;
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, where any
#      report fails the run;
#   3. the fuzz targets (clang, libFuzzer), each for a bounded number of runs.
# Every build here (gcc, gcc with sanitizers, clang for the fuzz targets) treats compiler
# warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" test

echo "== Formatting"
bash "$root/scripts/format-check.sh"

werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON

echo "== Tests"
build_dir="$root/build-test"
bash "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  "$werror"
ctest --test-dir "$build_dir" --output-on-failure --timeout 600 "$@"

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
asan_dir="$root/build-test-asan"
bash "$root/scripts/build.sh" "$asan_dir" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
  -DSEEKSTRIP_SANITIZE=ON "$werror"
# Packaging checks say nothing about the code and would package the instrumented binary.
ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0 \
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$asan_dir" --output-on-failure --timeout 900 -LE install "$@"

echo "== Fuzzing"
bash "$root/scripts/fuzz.sh" --build-dir "$root/build-test-fuzz" --werror
