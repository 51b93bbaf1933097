#!/usr/bin/env bash
# Renders the program's PNG artwork from its SVG sources. The PNGs are committed, so a
# build needs nothing of this; run it by hand after changing an SVG.
# Needs rsvg-convert (Debian: librsvg2-bin) and, for the logo's lettering, DejaVu Sans
# (Debian: fonts-dejavu-core).
set -euo pipefail
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 32 48; do
  rsvg-convert --width "$size" --height "$size" seekstrip-icon.svg --output "seekstrip-$size.png"
done
rsvg-convert --width 312 --height 72 seekstrip-logo.svg --output seekstrip-logo.png
