#!/usr/bin/env bash
# Draws the page tree's image, assets/images/logo-universal.png (1024 x 811, RGBA):
# two screens on a teal disc, with an arrow from the left one to the right one.
# Needs ImageMagick 6. Run from anywhere; writes next to the pages.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../src/assets/images/logo-universal.png"
convert=/usr/bin/convert

"$convert" -size 1024x811 xc:none \
  -fill '#16baaa' -draw 'circle 512,405 512,40' \
  -fill '#0f8f83' -draw 'circle 512,405 512,80' \
  -fill '#ffffff' -draw 'roundrectangle 170,250 420,430 24,24' \
  -fill '#0f8f83' -draw 'roundrectangle 190,270 400,410 12,12' \
  -fill '#ffffff' -draw 'rectangle 280,430 310,480' -draw 'roundrectangle 230,480 360,500 8,8' \
  -fill '#ffffff' -draw 'roundrectangle 604,250 854,430 24,24' \
  -fill '#0f8f83' -draw 'roundrectangle 624,270 834,410 12,12' \
  -fill '#ffffff' -draw 'rectangle 714,430 744,480' -draw 'roundrectangle 664,480 794,500 8,8' \
  -fill '#ffb800' -draw 'rectangle 440,325 540,355' -draw 'polygon 540,295 590,340 540,385' \
  -fill '#ffffff' -draw 'roundrectangle 250,320 340,336 6,6' -draw 'roundrectangle 250,346 320,362 6,6' \
  -fill '#ffffff' -draw 'polygon 729,305 774,350 744,350 744,380 714,380 714,350 684,350' \
  -fill '#ffffff' -draw 'roundrectangle 340,600 684,640 20,20' \
  -fill '#ffb800' -draw 'roundrectangle 340,600 560,640 20,20' \
  -depth 8 -define png:color-type=6 -strip "$out"
