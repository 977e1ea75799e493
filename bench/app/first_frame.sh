#!/usr/bin/env bash
# Time from starting Korvi with a 6000 x 4000 JPEG to its first frame on
# screen, split into decode, composite and blit, each run followed by a vips
# decode of the same file ("vips rawsave FILE /dev/null") as the peer. Runs
# the release build under Xvfb and reads Korvi's performance log.
#   bench/app/first_frame.sh [runs]    (default 3 runs)
set -euo pipefail

runs=${1:-3}
source "$(dirname "$0")/korvi_session.sh" first_frame convert vips
photo="$work/photo-6000x4000.jpg"
# Photographic-looking content: a plasma field scaled up, saved at quality 90.
convert -size 1500x1000 -seed 7 plasma:tomato-steelblue -resize 6000x4000! -quality 90 "$photo"

field() {  # field <log> <pattern> <word before "ms"> : first value after the pattern
  grep -m1 -- "$2" "$1" | sed -E "s/.*$3 ([0-9.]+) ms.*/\1/"
}

printf '%-4s %10s %10s %10s %10s %10s %10s\n' run total_ms decode_ms adopt_ms composite_ms blit_ms vips_ms
for ((i = 1; i <= runs; i++)); do
  log="$work/log-$i.txt"
  # The document's frame is the first after the file was read.
  run_korvi_until "$log" 120 "*open: Document.read TOTAL*" "*FRAME *divuz*" "*BLIT *" -- "$photo"
  first=$(grep ' FIRST$' "$log" || true)
  if [[ -z "$first" ]]; then
    echo "first_frame: run $i showed no frame; log:" >&2
    cat "$log" >&2
    exit 1
  fi
  read -r t0 t1 _ <<<"$first"
  total=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  decode=$(field "$log" "decode_bytes" "decode_bytes")
  adopt=$(field "$log" "open: adoptDocument" "pass\\)")
  composite=$(grep -- "FRAME .*divuz" "$log" | head -1 | sed -E 's/.*doc ([0-9.]+) .*/\1/')
  blit=$(tac "$log" | grep -m1 -- "BLIT " | sed -E 's/.*BLIT ([0-9.]+) ms.*/\1/')
  v0=$EPOCHREALTIME
  vips rawsave "$photo" /dev/null
  vips_ms=$(awk -v a="$v0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  printf '%-4s %10s %10s %10s %10s %10s %10s\n' "$i" "$total" "$decode" "$adopt" "$composite" "$blit" "$vips_ms"
done
echo "total: process start to the first blit of the document frame; decode: the image decoder;"
echo "adopt: validation, history reset and canvas binding; composite: the first frame's document"
echo "drawing (flatten + scale to the window); blit: the widget's paint of that frame;"
echo "vips: a whole vips process decoding the same file, right after the run."
