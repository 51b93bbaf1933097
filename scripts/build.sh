#!/usr/bin/env bash
# Configures and builds Seekstrip into a build folder (default: build/).
# Usage: bash scripts/build.sh [BUILD_DIR [CMAKE_ARGS...] [-- TARGETS...]]
# Without targets everything is built. CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$root/build"}
shift || true
configure_args=()
while (($#)) && [[ "$1" != "--" ]]; do
  configure_args+=("$1")
  shift
done
shift || true # the "--", if given
target_args=()
for target in "$@"; do
  target_args+=(--target "$target")
done
cmake -S "$root" -B "$build_dir" -G Ninja "${configure_args[@]}" >/dev/null
cmake --build "$build_dir" "${target_args[@]}"
