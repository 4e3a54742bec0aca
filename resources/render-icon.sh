#!/usr/bin/env bash
# Renders parvelot.svg to the embedded 256 × 256 PNG with alpha (icon/parvelot.png).
set -euo pipefail
cd "$(dirname "$0")"
if command -v rsvg-convert >/dev/null 2>&1; then
  rsvg-convert -w 256 -h 256 -o icon/parvelot.png parvelot.svg
else
  convert -background none -density 96 parvelot.svg -resize 256x256 PNG32:icon/parvelot.png
fi
