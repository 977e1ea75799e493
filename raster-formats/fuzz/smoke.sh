#!/usr/bin/env bash
# A run of one of the raster-format fuzzers: builds them with clang in their
# own tree, seeds them with small files of every format and with the
# real-file corpus of the import tests (files PIL, ImageMagick, vips,
# tiffcp, tifffile and GIMP write, and Korvi's own TIFFs and PSDs), and
# fuzzes.
#   raster-formats/fuzz/smoke.sh [seconds] [family] [libFuzzer flags...]
# seconds: 60 unless given. family: one of the names below, to fuzz only its
# formats through the import dispatcher, or one of the native readers:
# tiff-native (the TIFF road with its fallback), psd-native (the PSD and PSB
# reader), resources (image resources, the TIFF layer block and the layer
# information); all import formats unless given or "all". Further flags go
# to libFuzzer after the script's own (a later -timeout=60 wins).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
family=${2:-all}
shift $(($# < 2 ? $# : 2))
build="$root/build/fuzz"

# Formats by family, as file name extensions.
declare -A families=(
  [jpeg]="jpg"
  [png]="png"
  [tiff]="tif"
  [gif-webp]="gif webp"
  [bmp-ico-tga]="bmp ico tga"
  [psd]="psd"
  [dpx-cineon]="dpx cin"
  [heif-jxl]="heic avif jxl"
  [other]="hdr jp2 pnm ppm exr"
  [layered]="xcf ora kra psp pdn"
  [tiff-native]="tif"
  [psd-native]="psd psb"
  [resources]="psd psb"
)
# The native readers have a fuzzer each; everything else goes through the
# import dispatcher.
declare -A fuzzers=([tiff-native]=raster_formats_tiff_fuzz [psd-native]=raster_formats_psd_fuzz
                    [resources]=raster_formats_resources_fuzz)
fuzzer=${fuzzers[$family]:-raster_formats_fuzz}
# The fuzzer's first byte picks a name hint (kHints in import_fuzzer.cpp);
# formats known by their bytes take hint 0.
declare -A hints=([png]=1 [jpg]=2 [gif]=3 [webp]=4 [tif]=5 [heic]=6 [avif]=7 [jxl]=8 [bmp]=9 [ico]=10 [tga]=11
                  [exr]=12 [psd]=13 [xcf]=15 [ora]=21 [kra]=22 [psp]=23 [pdn]=24)
if [[ $family != all && -z ${families[$family]+x} ]]; then
  echo "smoke.sh: no family '$family'; one of: ${!families[*]}" >&2
  exit 2
fi
wanted=" ${families[$family]:-${families[*]}} "

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DKORVI_FUZZ=ON -DKORVI_BUILD_TESTS=ON -DKORVI_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j8 --target raster_formats_fuzz raster_formats_tiff_fuzz raster_formats_psd_fuzz \
  raster_formats_resources_fuzz raster_formats_tiff_tests raster_formats_psd_tests raster_formats_psd-peers_tests \
  raster_formats_layered_tests raster_formats_openraster_tests raster_formats_xcf_tests raster_formats_flat_tests \
  raster_formats_imports_tests

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/made" "$work/real"
printf 'P6\n8 6\n255\n' > "$work/src.ppm"
head -c 144 /dev/urandom >> "$work/src.ppm"
made() { "$@" >/dev/null 2>&1 || true; }
made convert "$work/src.ppm" "$work/made/a.png"
made convert "$work/src.ppm" "$work/made/a.jpg"
made convert "$work/src.ppm" "$work/made/a.gif"
made cwebp -quiet "$work/src.ppm" -o "$work/made/a.webp"
made convert "$work/src.ppm" "$work/made/a.tif"
made heif-enc "$work/made/a.png" -o "$work/made/a.heic"
made heif-enc -A "$work/made/a.png" -o "$work/made/a.avif"
made cjxl "$work/made/a.png" "$work/made/a.jxl" --quiet
made convert "$work/src.ppm" -type TrueColor "$work/made/a.bmp"
made convert "$work/src.ppm" -colors 16 -compress RLE "BMP3:$work/made/rle.bmp"
made convert "$work/src.ppm" "$work/made/a.ico"
made convert "$work/src.ppm" -type TrueColor "$work/made/a.tga"
made convert "$work/src.ppm" -type TrueColor -compress RLE "$work/made/a.psd"
made convert "$work/src.ppm" "$work/made/a.hdr"
made convert "$work/src.ppm" "$work/made/a.jp2"
made convert "$work/src.ppm" "$work/made/a.dpx"
made convert "$work/src.ppm" "$work/made/a.cin"
made convert "$work/src.ppm" "$work/made/a.pnm"
# The import tests write their corpus into the folder they are given.
for area in tiff psd psd-peers layered openraster xcf flat imports; do
  KORVI_REAL_FILES_DIR="$work/real" "$build/raster-formats/raster_formats_${area}_tests" \
    --gtest_filter='Corpus/*opens*:PsdRealFiles.*:WithSystemDecoder.*:Precisions/GimpXcf.*:OpenRaster.round*:KraReader.*:PspReader.layered*:PaintNetReader.mono*' \
    >/dev/null 2>&1 || true
done

# Each seed starts with the byte that picks its name hint. Earlier findings
# (tests/data/fuzz) are seeds too.
for file in "$work"/made/* "$work"/real/* "$root"/raster-formats/tests/data/fuzz/*; do
  name=$(basename "$file")
  ext=${name##*.}
  [[ $name == src* || $name == *.ref.* || $name == *.icc || $name == *.json* ]] && continue
  [[ $wanted == *" $ext "* ]] || continue
  case $family in
    tiff-native|psd-native) cp "$file" "$work/corpus/$name" ;;
    resources)
      # The sections of a PSD, each behind the byte that picks its parser:
      # 0 image resources, 2 layer information (big-endian PSD widths, or
      # PSB widths with bit 16).
      /usr/bin/python3 - "$file" "$work/corpus/$name" <<'PY' || true
import struct, sys
data = open(sys.argv[1], "rb").read()
psb = struct.unpack(">H", data[4:6])[0] == 2
at = 26
at += 4 + struct.unpack(">I", data[at:at + 4])[0]
size = struct.unpack(">I", data[at:at + 4])[0]
open(sys.argv[2] + ".resources", "wb").write(b"\x00" + data[at + 4:at + 4 + size])
at += 4 + size
width = 8 if psb else 4
section = int.from_bytes(data[at:at + width], "big")
if section >= width:
    info = int.from_bytes(data[at + width:at + 2 * width], "big")
    depth = struct.unpack(">H", data[22:24])[0]
    pick = 2 + (16 if psb else 0) + (32 if depth == 16 else 0)
    body = data[at + 2 * width:at + 2 * width + info]
    open(sys.argv[2] + ".layers", "wb").write(bytes([pick]) + body)
PY
      ;;
    *) { printf "\\x$(printf %02x "${hints[$ext]:-0}")"; cat "$file"; } > "$work/corpus/$name" ;;
  esac
done
echo "smoke.sh: $(ls "$work/corpus" | wc -l) seeds for $family"

# The performance log would write a line for every stage of every input.
export Wexo_DIVUZ_PERF=0
# Findings are kept beside the build, not in the current folder.
mkdir -p "$build/fuzz-findings"
"$build/raster-formats/$fuzzer" "$work/corpus" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$build/fuzz-findings/$family-" \
  -rss_limit_mb=4096 -malloc_limit_mb=1100 -max_len=131072 -print_final_stats=1 "$@"
