#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing; with "bench", the
# benchmarks of bench/run.sh) Seekstrip needs.
# Only what is missing is installed; nothing is fetched when everything is there.
set -euo pipefail

build_pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev
            libqt6svg6 libglib2.0-dev libxcb1-dev fonts-dejavu-core)
test_pkgs=(xvfb xauth openbox trayer xdotool x11-utils imagemagick dbus dbus-x11
           at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0 desktop-file-utils appstream libglib2.0-bin
           procps clang-format shared-mime-info clang libclang-rt-14-dev xclip
           mutter xwayland zenity python3-pyflakes pycodestyle)
# The benchmarks run on the test desktop, and count instructions (valgrind), watch for the
# first frame (XDamage, XTest) and draw their curve (gnuplot).
bench_pkgs=(gnuplot-nox valgrind libxcb-damage0-dev libxcb-xtest0-dev)

wanted=("${build_pkgs[@]}")
case "${1:-}" in
  test) wanted+=("${test_pkgs[@]}") ;;
  bench) wanted+=("${test_pkgs[@]}" "${bench_pkgs[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
((${#missing[@]} == 0)) && exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
