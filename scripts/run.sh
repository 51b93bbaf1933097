#!/usr/bin/env bash
# Installs what is missing, builds Seekstrip and starts it. Only the program is built: the
# tests (many more executables) are built by scripts/test.sh, in a folder of their own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -- seekstrip
exec "$root/build/seekstrip" "$@"
