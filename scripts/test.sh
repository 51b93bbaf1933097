#!/usr/bin/env bash
# Installs what is missing, builds Seekstrip with its tests and runs every test.
# Window tests run on Qt's offscreen platform; end-to-end tests start their own X server
# (Xvfb), window manager and notification area.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" test
build_dir="$root/build-test"
bash "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cd "$build_dir"
ctest --output-on-failure --timeout 600 "$@"
