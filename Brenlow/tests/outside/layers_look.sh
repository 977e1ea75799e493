#!/usr/bin/env bash
# A look at the Layer menu's dialogs under Xvfb: Korvi opens a two-layer PSD
# of a photo (the upper layer hidden), shows Blending Options for the active
# layer, drags its fill opacity and a Blend If stop, cancels, then asks to
# Flatten, which must ask before it drops the hidden layer; a screenshot
# follows each step.
#   Brenlow/tests/outside/layers_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "layers_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "layers_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi, psd_tools' 2>/dev/null || { echo "layers_look: skipped, pyatspi or psd-tools is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "layers_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "layers_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# ImageMagick's everyday layered PSD; psd-tools hides its upper layer.
convert "$photo" -resize 640x480 "$work/base.png"
convert "$work/base.png" \( "$work/base.png" -negate \) "$work/base.png" "$work/layers.psd"
/usr/bin/python3 - "$work/layers.psd" <<'PY'
import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
psd[-1].visible = False
psd.save(sys.argv[1])
PY

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/layers.psd" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "layers.psd" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 8
import -window root "$shots/layers-opened.png"
/usr/bin/python3 "$press" "Blending Options…" "menu item" >>"$shots/layers.log" 2>&1
sleep 2
import -window root "$shots/layers-blending-options.png"
dialog=$(xdotool search --name "Blending Options" | head -1)
if [[ -n "$dialog" ]]; then
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  # Fill Opacity near the middle of the second section; the black-point
  # stop of "This Layer" dragged right, above the Underlying bar.
  xdotool mousemove --window "$dialog" 230 221 click 1
  sleep 0.5
  xdotool mousemove --window "$dialog" 43 $((HEIGHT - 134)) mousedown 1 sleep 0.2 \
    mousemove --window "$dialog" 93 $((HEIGHT - 134)) sleep 0.2 mousemove --window "$dialog" 143 $((HEIGHT - 134)) mouseup 1
  sleep 1
  import -window root "$shots/layers-blending-options-dragged.png"
  xdotool key --window "$dialog" Escape
fi
sleep 1
/usr/bin/python3 "$press" "Flatten Image" "menu item" >>"$shots/layers.log" 2>&1
sleep 2
import -window root "$shots/layers-flatten-question.png"
xdotool key Escape
sleep 1
xdotool search --name "layers.psd" getwindowname >>"$shots/layers.log" 2>&1 || true
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|QObject" "$work/korvi.log" >>"$shots/layers.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" "$root/Brenlow/tests/outside/atspi_press.py" \
  >"$work/session.log" 2>&1 || true
ls "$shots"/layers-*.png
