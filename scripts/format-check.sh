#!/usr/bin/env bash
# Fails, naming every file, when a C++ file in src/, tests/ or bench/ differs from what
# clang-format makes of it with the repository's .clang-format. Nothing is changed; run
#   clang-format -i <file>...
# on the files it names to format them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
unformatted=()
for f in "${files[@]}"; do
  if ! clang-format --style=file --dry-run -Werror "$f" >/dev/null 2>&1; then
    unformatted+=("$f")
  fi
done
if ((${#unformatted[@]})); then
  echo "Not formatted with clang-format (${#unformatted[@]} of ${#files[@]} C++ files):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "clang-format: all ${#files[@]} C++ files formatted"
