#!/usr/bin/env bash
# A short run of the import fuzzer: seeds it with one small file per format
# and fuzzes for a minute at most (scripts/fuzz builds and runs it).
#   raster-formats/fuzz/smoke.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
printf 'P6\n8 6\n255\n' > "$work/src.ppm"
head -c 144 /dev/urandom >> "$work/src.ppm"
# Each seed starts with the byte that picks its name hint in the fuzzer.
seed() {  # hint-index extension [converter args...]
  local index=$1 ext=$2
  shift 2
  if "$@" 2>/dev/null; then
    { printf "\\x$(printf %02x "$index")"; cat "$work/out.$ext"; } > "$work/corpus/seed.$ext"
  fi
}
seed 1 png convert "$work/src.ppm" "$work/out.png"
seed 2 jpg convert "$work/src.ppm" "$work/out.jpg"
seed 3 gif convert "$work/src.ppm" "$work/out.gif"
seed 4 webp cwebp -quiet "$work/src.ppm" -o "$work/out.webp"
seed 5 tif convert "$work/src.ppm" "$work/out.tif"
seed 7 avif heif-enc -A "$work/out.png" -o "$work/out.avif"
seed 8 jxl cjxl "$work/out.png" "$work/out.jxl" --quiet
seed 9 bmp convert "$work/src.ppm" -type TrueColor "$work/out.bmp"
seed 10 ico convert "$work/src.ppm" "$work/out.ico"
seed 11 tga convert "$work/src.ppm" -type TrueColor "$work/out.tga"
seed 13 psd convert "$work/src.ppm" -type TrueColor -compress RLE "$work/out.psd"
seed 0 hdr convert "$work/src.ppm" "$work/out.hdr"
seed 0 jp2 convert "$work/src.ppm" "$work/out.jp2"
seed 0 dpx convert "$work/src.ppm" "$work/out.dpx"
seed 0 cin convert "$work/src.ppm" "$work/out.cin"
seed 0 pnm convert "$work/src.ppm" "$work/out.pnm"

"$root/scripts/fuzz" raster_formats_fuzz "$seconds" "$work/corpus" -- -max_len=65536
