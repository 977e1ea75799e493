#!/bin/sh
# Renders every SVG file of a folder with Korvi, rsvg-convert and (when
# installed) Inkscape, and prints per file the share of pixels where some
# channel differs from Korvi's by more than 16/255.
# Usage: compare_folder.sh path/to/korvi_render_svg folder [zoom]
set -eu
korvi=${1:?usage: compare_folder.sh path/to/korvi_render_svg folder [zoom]}
folder=${2:?usage: compare_folder.sh path/to/korvi_render_svg folder [zoom]}
zoom=${3:-2}
for tool in rsvg-convert compare convert identify; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
inkscape=$(command -v inkscape || true)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The share of pixels of $1 that differ from $2 by more than 16/255.
share() {
  [ -s "$2" ] || { echo "-"; return; }
  pixels=$(identify -format '%[fx:w*h]' "$1")
  far=$(compare -metric AE -fuzz 6.27% "$1" "$2" null: 2>&1 || true)
  case $far in
    *[!0-9.e+]*|'') echo "size?" ;;
    *) awk -v f="$far" -v p="$pixels" 'BEGIN { printf "%.2f%%", 100 * f / p }' ;;
  esac
}
printf '%-40s %10s %10s\n' file rsvg inkscape
for svg in "$folder"/*.svg; do
  name=$(basename "$svg" .svg)
  if ! "$korvi" "$svg" "$out/$name.korvi.png" "$zoom" 2> /dev/null; then
    printf '%-40s %10s %10s\n' "$name" "korvi failed" ""
    continue
  fi
  size=$(identify -format %wx%h "$out/$name.korvi.png")
  # The same zoom for every renderer (forcing a size would rescale fractional
  # ones), then cut or padded to Korvi's size.
  rsvg-convert --zoom="$zoom" -o "$out/$name.rsvg.png" "$svg" 2> /dev/null &&
    convert "$out/$name.rsvg.png" -background none -extent "$size" "$out/$name.rsvg.png" || true
  ink="-"
  if [ -n "$inkscape" ]; then
    dpi=$(awk -v z="$zoom" 'BEGIN { print 96 * z }')
    "$inkscape" --export-type=png --export-dpi="$dpi" --export-filename="$out/$name.ink.png" "$svg" > /dev/null 2>&1 &&
      convert "$out/$name.ink.png" -background none -extent "$size" "$out/$name.ink.png" || true
    ink=$(share "$out/$name.korvi.png" "$out/$name.ink.png")
  fi
  printf '%-40s %10s %10s\n' "$name" "$(share "$out/$name.korvi.png" "$out/$name.rsvg.png")" "$ink"
done
