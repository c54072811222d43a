#!/usr/bin/env bash
# Renders korvan.svg into the PNG sizes of the hicolor icon theme (png/korvan-N.png).
# Run after changing the SVG (needs rsvg-convert, Debian package librsvg2-bin); the PNGs are committed.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p png
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" korvan.svg -o "png/korvan-$size.png"
done
