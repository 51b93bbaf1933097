#!/usr/bin/env bash
# Fails, naming every file, when a C++ file in src/, tests/ or bench/ differs from what
# clang-format makes of it with the repository's .clang-format. Nothing is changed; run
#   clang-format -i <file>...
# on the files it names to format them. It also runs pyflakes (unused names, undefined
# names) and pycodestyle (setup.cfg holds its settings) over the Python in tests/ and bench/,
# and fails, printing them, on what they find.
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
failed=0
if ((${#unformatted[@]})); then
  echo "Not formatted with clang-format (${#unformatted[@]} of ${#files[@]} C++ files):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  failed=1
else
  echo "clang-format: all ${#files[@]} C++ files formatted"
fi

mapfile -t scripts < <(find tests bench -type f -name '*.py' | sort)
if ! pyflakes3 "${scripts[@]}" >&2; then
  echo "pyflakes: the findings above (of ${#scripts[@]} Python files)" >&2
  failed=1
else
  echo "pyflakes: nothing found in ${#scripts[@]} Python files"
fi
if ! pycodestyle "${scripts[@]}" >&2; then
  echo "pycodestyle: the findings above (of ${#scripts[@]} Python files)" >&2
  failed=1
else
  echo "pycodestyle: nothing found in ${#scripts[@]} Python files"
fi
exit "$failed"
