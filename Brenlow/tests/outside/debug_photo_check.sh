#!/usr/bin/env bash
# Outside check of the photo debug switches: under Xvfb, Korvi shows an
# image named by --debug-photo (also opened as the launch file) and writes
# its next frame as PNG. pngcheck must accept the frame, and the page area,
# sampled once per document pixel, must equal the image (ImageMagick
# compare). A zoom of 3 steps must show the ladder's magnification.
#   Brenlow/tests/outside/debug_photo_check.sh [path/to/Korvi]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
for tool in xvfb-run convert compare identify pngcheck python3; do
  command -v "$tool" >/dev/null || { echo "debug_photo_check: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x "$korvi" ]] || { echo "debug_photo_check: no Korvi at $korvi" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
screen="1024x768x24"

# Fixtures, made by ImageMagick; each with the reference it must show.
convert -size 64x48 -seed 3 plasma:red-blue -depth 8 -type TrueColor "$work/rgb.png"
cp "$work/rgb.png" "$work/rgb.ref.png"
convert -size 64x48 gradient:'rgb(10%,80%,30%)'-'rgb(90%,20%,60%)' -depth 16 -type TrueColor "$work/deep.tif"
convert "$work/deep.tif" -depth 8 "$work/deep.ref.png"
convert -size 48x64 -seed 5 plasma:green-yellow -quality 95 -orient RightTop "$work/orient6.jpg"
convert "$work/orient6.jpg" -auto-orient "$work/orient6.ref.png"
convert -size 64x48 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel "$work/alpha.png"
# Partial alpha shows over the checkerboard's light or dark cells.
convert "$work/alpha.png" -background '#FFFFFF' -flatten "$work/alpha.light.png"
convert "$work/alpha.png" -background '#CCCCCC' -flatten "$work/alpha.dark.png"

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 out=$2 shot=$3; shift 3
export XDG_DATA_HOME=$(dirname "$out")/xdg/data XDG_CONFIG_HOME=$(dirname "$out")/xdg/config
export XDG_CACHE_HOME=$(dirname "$out")/xdg/cache ASAN_OPTIONS=detect_leaks=0
"$korvi" "$@" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do [[ -s "$out" ]] && break; sleep 0.1; done
[[ -n "$shot" ]] && sleep 0.5 && import -window root "$shot" 2>/dev/null || true
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"

# show <image> <steps> <out>: runs Korvi until the frame is written.
show() {
  timeout 90 xvfb-run -a -s "-screen 0 $screen" "$work/run.sh" "$korvi" "$3" "${4:-}" \
    --debug-photo "$1" --debug-frame-png "$3" --debug-zoom-steps "$2" "$1"
  [[ -s "$3" ]] || { echo "FAIL $(basename "$1"): no frame written"; return 1; }
}

# sample <frame> <w> <h> <zoom of the fit scale> <out.ppm>: the device pixel
# under each document pixel's centre, for a w x h page shown centred at that
# zoom (the canvas's camera with pan 0 and backing scale 1).
sample() {
  python3 - "$@" <<'PY'
import subprocess, sys
frame, w, h, zoom, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
W, H = map(int, subprocess.check_output(["identify", "-format", "%w %h", frame]).split())
rgb = subprocess.check_output(["convert", frame, "-depth", "8", "rgb:-"])
s = zoom * min(H / h, W / w)
x0, y0 = W / 2 - s * w / 2, H / 2 - s * h / 2
pixels = bytearray()
for y in range(h):
  for x in range(w):
    i = 3 * (int(y0 + s * (y + 0.5)) * W + int(x0 + s * (x + 0.5)))
    pixels += rgb[i:i + 3]
with open(out, "wb") as f:
  f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(pixels))
PY
}

# differing <a> <b> <fuzz>: how many pixels differ by more than the fuzz.
differing() { compare -metric AE -fuzz "$3" "$1" "$2" null: 2>&1 || true; }

failures=0
check() {  # check <name> <image> <reference> <fuzz>
  local name=$1 image=$2 ref=$3 fuzz=$4 out="$work/$1.out.png"
  show "$image" 0 "$out" || { failures=$((failures + 1)); return; }
  local png; png=$(pngcheck "$out" | head -1)
  local w h; read -r w h < <(identify -format "%w %h\n" "$ref")
  sample "$out" "$w" "$h" 0.9 "$work/$name.sampled.ppm"
  local n; n=$(differing "$work/$name.sampled.ppm" "$ref" "$fuzz")
  echo "$name: pngcheck: $png"
  echo "$name: $n of $((w * h)) document pixels differ (fuzz $fuzz)"
  [[ "$png" == OK* && "$n" == 0 ]] || failures=$((failures + 1))
}

check rgb "$work/rgb.png" "$work/rgb.ref.png" 0
check deep16 "$work/deep.tif" "$work/deep.ref.png" 0.5%
check orient6 "$work/orient6.jpg" "$work/orient6.ref.png" 0.5%

# Partial alpha: each pixel matches the image over a light or a dark cell.
out="$work/alpha.out.png"
if show "$work/alpha.png" 0 "$out"; then
  sample "$out" 64 48 0.9 "$work/alpha.sampled.ppm"
  compare -fuzz 0.5% -compose src -highlight-color white -lowlight-color black \
    "$work/alpha.sampled.ppm" "$work/alpha.light.png" "$work/alpha.dl.png" 2>/dev/null || true
  compare -fuzz 0.5% -compose src -highlight-color white -lowlight-color black \
    "$work/alpha.sampled.ppm" "$work/alpha.dark.png" "$work/alpha.dd.png" 2>/dev/null || true
  n=$(convert "$work/alpha.dl.png" "$work/alpha.dd.png" -compose darken -composite -threshold 50% \
      -format "%[fx:round(mean*w*h)]" info:)
  echo "alpha: pngcheck: $(pngcheck "$out" | head -1)"
  echo "alpha: $n of 3072 document pixels match neither checker cell (fuzz 0.5%)"
  [[ "$n" == 0 ]] || failures=$((failures + 1))
else
  failures=$((failures + 1))
fi

# Three zoom steps from the fit page of a 640 x 480 image: 140.4 % climbs to
# 200, 300 and 400 %; the middle of the frame shows 4 device pixels a pixel.
convert -size 640x480 -seed 9 plasma:orange-purple -depth 8 -type TrueColor "$work/zoom.png"
out="$work/zoom.out.png"
if show "$work/zoom.png" 3 "$out" "${SCREENSHOT:-}"; then
  read -r W H < <(identify -format "%w %h\n" "$out")
  fit=$(python3 -c "print(min($H / 480, $W / 640))")
  zoom=$(python3 -c "print(4 / $fit)")
  # A 64 x 48 window of the page around its centre at 400 %.
  convert "$work/zoom.png" -crop 64x48+288+216 +repage "$work/zoom.ref.png"
  python3 - "$out" "$W" "$H" "$work/zoom.sampled.ppm" <<'PY'
import subprocess, sys
frame, W, H, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
rgb = subprocess.check_output(["convert", frame, "-depth", "8", "rgb:-"])
pixels = bytearray()
for y in range(216, 264):
  for x in range(288, 352):
    dx, dy = int(W / 2 + 4 * (x + 0.5 - 320)), int(H / 2 + 4 * (y + 0.5 - 240))
    i = 3 * (dy * W + dx)
    pixels += rgb[i:i + 3]
open(out, "wb").write(b"P6\n64 48\n255\n" + bytes(pixels))
PY
  n=$(differing "$work/zoom.sampled.ppm" "$work/zoom.ref.png" 0)
  echo "zoom 3 steps: pngcheck: $(pngcheck "$out" | head -1)"
  echo "zoom 3 steps: 400 % expected; $n of 3072 pixels around the centre differ"
  [[ "$n" == 0 ]] || failures=$((failures + 1))
else
  failures=$((failures + 1))
fi

echo "debug_photo_check: $failures failure(s)"
[[ $failures == 0 ]]
