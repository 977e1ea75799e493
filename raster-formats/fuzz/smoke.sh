#!/usr/bin/env bash
# A short run of the import fuzzer: builds it with clang in its own tree,
# seeds it with one small file per format and fuzzes for a minute at most.
#   raster-formats/fuzz/smoke.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DKORVI_BUILD_TESTS=OFF -DKORVI_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j8 --target raster_formats_fuzz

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

# Findings are kept beside the build, not in the current folder.
mkdir -p "$build/fuzz-findings"
"$build/raster-formats/raster_formats_fuzz" "$work/corpus" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$build/fuzz-findings/" \
  -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1
