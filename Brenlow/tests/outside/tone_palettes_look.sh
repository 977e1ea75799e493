#!/usr/bin/env bash
# A look at the Histogram, Scopes, Levels and HSL Curves palettes under Xvfb:
# Korvi opens an RGB photo with the four palettes shown, a marquee selection
# is dragged and the pointer hovers the histogram; then the HSL Curves
# palette makes an HSL Curves layer, that is undone, the Levels palette
# makes a Levels layer, and the Scopes palette shows its vectorscope and
# RGB parade. A screenshot follows each step.
#   Brenlow/tests/outside/tone_palettes_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "tone_palettes_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "tone_palettes_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "tone_palettes_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "tone_palettes_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "tone_palettes_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$photo" -resize 640x480 "$work/photo.png"
mkdir -p "$work/xdg/config/Korvi"
cat >"$work/xdg/config/Korvi/defaults.json" <<'JSON'
{"WexoPaletteVisible.Histogram": true, "WexoPaletteVisible.Scopes": true, "WexoPaletteVisible.Levels": true,
 "WexoPaletteVisible.HSL Curves": true}
JSON

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/photo.png" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "photo.png" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 8
window=$(xdotool search --name "photo.png" | head -1)
eval "$(xdotool getwindowgeometry --shell "$window")"
# The marquee over the left half of the picture.
xdotool windowactivate --sync "$window" key m
sleep 0.5
xdotool mousemove $((X + WIDTH / 2 - 200)) $((Y + HEIGHT / 2 - 150)) mousedown 1 sleep 0.2 \
  mousemove $((X + WIDTH / 2 - 100)) $((Y + HEIGHT / 2)) sleep 0.2 mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 + 100)) mouseup 1
sleep 2
histogram=$(xdotool search --name "^Histogram$" | head -1 || true)
if [[ -n "$histogram" ]]; then
  eval "$(xdotool getwindowgeometry --shell "$histogram")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 110))
fi
sleep 2
import -window root "$shots/tone-palettes-selection.png"
/usr/bin/python3 "$press" "New HSL Curves Layer" >>"$shots/tone-palettes.log" 2>&1
sleep 3
import -window root "$shots/tone-palettes-hsl-layer.png"
xdotool windowactivate --sync "$window" key ctrl+z
sleep 2
/usr/bin/python3 "$press" "New Levels Layer" >>"$shots/tone-palettes.log" 2>&1
sleep 3
import -window root "$shots/tone-palettes-levels-layer.png"
# The Scopes pop-up to Vectorscope, then RGB Parade.
scopes=$(xdotool search --name "^Scopes$" | head -1 || true)
if [[ -n "$scopes" ]]; then
  eval "$(xdotool getwindowgeometry --shell "$scopes")"
  echo "scopes at $X,$Y ${WIDTH}x$HEIGHT" >>"$shots/tone-palettes.log"
  xdotool mousemove $((X + 70)) $((Y + 51)) click 1 sleep 0.5 key Down Down Return
  sleep 2
  import -window root "$shots/tone-palettes-vectorscope.png"
  xdotool mousemove $((X + 70)) $((Y + 51)) click 1 sleep 0.5 key Up Return
  sleep 2
  import -window root "$shots/tone-palettes-parade.png"
fi
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|QObject|runtime error" "$work/korvi.log" >>"$shots/tone-palettes.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" "$work/run.sh" "$korvi" "$work" "$shots" \
  "$root/Brenlow/tests/outside/atspi_press.py"
