#!/usr/bin/env bash
# A look at the Filter Gallery: under Xvfb Korvi opens a PNG with
# transparency that PIL wrote, Filter ▸ Filter Gallery… is chosen through
# AT-SPI, two filters are added from their tiles and the first is hidden;
# screenshots are taken while the preview renders, once it has settled and
# after the chain is kept as the layer's smart filters.
#   Brenlow/tests/outside/filter_gallery_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "filter_gallery_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "filter_gallery_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi, PIL' 2>/dev/null || { echo "filter_gallery_look: skipped, pyatspi or PIL is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "filter_gallery_look: no Korvi at $korvi" >&2; exit 1; }
mkdir -p "$shots"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A soft-edged disc of colour bands on a transparent ground.
/usr/bin/python3 - "$work/disc.png" <<'PY'
import sys, math
from PIL import Image
w, h = 1200, 800
im = Image.new('RGBA', (w, h))
px = []
for y in range(h):
    for x in range(w):
        d = math.hypot(x - w / 2, y - h / 2)
        a = max(0, min(255, int((330 - d) * 4)))
        px.append(((x * 255) // w, (y * 255) // h, 255 - ((x // 40) % 2) * 160, a))
im.putdata(px)
im.save(sys.argv[1])
PY

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/disc.png" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "disc.png" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
/usr/bin/python3 "$press" "Filter Gallery…" "menu item" >>"$shots/act.log" 2>&1
for _ in $(seq 1 100); do xdotool search --name "^Filter Gallery$" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 0.5
import -window root "$shots/gallery-opened.png"
sleep 6
/usr/bin/python3 "$press" "Solarize" --within "Filter Gallery" >>"$shots/act.log" 2>&1
/usr/bin/python3 "$press" "Emboss" --within "Filter Gallery" >>"$shots/act.log" 2>&1
sleep 6
# Frames grabbed every few milliseconds while the chain grows catch the
# renderer busy; the first frame showing the bar is kept.
/usr/bin/python3 - "$shots/gallery-busy.png" >>"$shots/act.log" 2>&1 <<'PY' &
import sys, time
from PIL import ImageGrab
frames = []
end = time.time() + 4
while time.time() < end:
    frames.append(ImageGrab.grab(xdisplay=None))
    time.sleep(0.01)
def accent(p): return p[2] > 200 and p[0] < 80 and 90 < p[1] < 200
for frame in frames:
    rgb = frame.convert("RGB")
    w, h = rgb.size
    # A run of accent pixels in one row: the bar, not a stray pixel.
    for y in range(h // 3, h - 100):
        run = best = 0
        for x in range(0, w // 2, 1):
            run = run + 1 if accent(rgb.getpixel((x, y))) else 0
            best = max(best, run)
        if best >= 24:
            frame.save(sys.argv[1]); print("bar at row %d in frame %d of %d" % (y, frames.index(frame), len(frames))); sys.exit(0)
frames[len(frames) // 2].save(sys.argv[1]); print("no bar in %d frames" % len(frames))
PY
shooter=$!
for _ in 1 2 3 4; do /usr/bin/python3 "$press" "Emboss" --within "Filter Gallery" >>"$shots/act.log" 2>&1; done
wait "$shooter"
sleep 6
sleep 10
for _ in 1 2 3 4; do /usr/bin/python3 "$press" "Delete this effect" --within "Filter Gallery" >>"$shots/act.log" 2>&1; sleep 1; done
/usr/bin/python3 "$press" "Hide this effect" --within "Filter Gallery" >>"$shots/act.log" 2>&1
sleep 8
import -window root "$shots/gallery-two-effects.png"
# Kept as smart filters, the shown effect draws on the canvas with the layer.
/usr/bin/python3 "$press" "As Smart Filters" --within "Filter Gallery" >>"$shots/act.log" 2>&1
sleep 8
import -window root "$shots/gallery-smart-filters.png"
kill "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1440x960x24" "$work/run.sh" "$korvi" "$work" "$shots" "$root/Brenlow/tests/outside/atspi_press.py" \
  >"$work/session.log" 2>&1 || true
cat "$work/session.log" | grep -v "^$" | tail -5 || true
ls "$shots"/gallery-*.png
