#!/bin/bash
# Renders every SVG file under the given folders (default /usr/share: the
# icon themes, Inkscape's, GIMP's and Krita's files) with Korvi and with
# rsvg-convert, both stretched to 128 x 128, and lists the files whose
# pictures differ, worst first: the share of pixels where some channel
# differs by more than 16/255. Files that only one renderer draws are listed
# apart. KORVI_COMPARE_KEEP names a folder that receives both pictures of
# every file that differs.
# Usage: compare_installed.sh path/to/korvi_render_svg [folder...]
set -eu
korvi=${1:?usage: compare_installed.sh path/to/korvi_render_svg [folder...]}
shift
[ $# -gt 0 ] || set -- /usr/share
for tool in rsvg-convert compare timeout; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
keep=${KORVI_COMPARE_KEEP:-}
export korvi out keep

# One file: "share<TAB>file", "korvi-failed<TAB>file" or "rsvg-failed<TAB>file".
compare_one() {
  svg=$1
  name=$(printf '%s' "$svg" | md5sum | cut -c1-16)
  ours=$out/$name.korvi.png
  theirs=$out/$name.rsvg.png
  timeout 30 rsvg-convert -w 128 -h 128 -o "$theirs" "$svg" > /dev/null 2>&1 || rm -f "$theirs"
  timeout 30 "$korvi" "$svg" "$ours" 128x128 > /dev/null 2>&1 || rm -f "$ours"
  if [ ! -s "$ours" ] && [ ! -s "$theirs" ]; then return 0; fi
  if [ ! -s "$ours" ]; then printf 'korvi-failed\t%s\n' "$svg"; return 0; fi
  if [ ! -s "$theirs" ]; then printf 'rsvg-failed\t%s\n' "$svg"; rm -f "$ours"; return 0; fi
  far=$(compare -metric AE -fuzz 6.27% "$ours" "$theirs" null: 2>&1 || true)
  case $far in
    *[!0-9.e+]*|'') printf 'compare-failed\t%s\n' "$svg" ;;
    *)
      share=$(awk -v f="$far" 'BEGIN { printf "%.4f", f / 16384 }')
      printf '%s\t%s\n' "$share" "$svg"
      if [ -n "$keep" ] && [ "$far" != 0 ]; then
        cp "$ours" "$keep/$name.korvi.png"
        cp "$theirs" "$keep/$name.rsvg.png"
        printf '%s\t%s\n' "$name" "$svg" >> "$keep/index.txt"
      fi
      ;;
  esac
  rm -f "$ours" "$theirs"
}
export -f compare_one

find "$@" -type f \( -name '*.svg' -o -name '*.SVG' \) -print0 2> /dev/null |
  xargs -0 -n 1 -P "$(( $(nproc) < 8 ? $(nproc) : 8 ))" bash -c 'compare_one "$1"' _ > "$out/results.txt"

total=$(wc -l < "$out/results.txt")
differing=$(awk -F'\t' '$1 ~ /^[0-9.]+$/ && $1 > 0.01' "$out/results.txt" | wc -l)
printf 'files drawn by both: %s; differing on more than 1 %% of the pixels: %s\n' \
  "$(awk -F'\t' '$1 ~ /^[0-9.]+$/' "$out/results.txt" | wc -l)" "$differing"
printf 'of %s files with a picture from either renderer\n\n' "$total"
awk -F'\t' '$1 ~ /^[0-9.]+$/ && $1 > 0.01' "$out/results.txt" | sort -rn
echo
grep -v '^[0-9.]' "$out/results.txt" | sort || true
