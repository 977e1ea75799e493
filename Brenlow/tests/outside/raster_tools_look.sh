#!/usr/bin/env bash
# A look at the raster canvas tools under Xvfb: Korvi opens a photo another
# program wrote, draws a rectangular marquee (marching ants), leaves a
# polygon lasso open, paints a brush stroke, paints into Quick Mask, floats
# a selection through Free Transform turned 30 degrees, copies it to a layer
# and shows the move tool's scale cage being dragged, and Free Transforms
# that layer by 30 degrees with Window ▸ Transform open, drags a dithered
# gradient, draws an arrowed line, and turns a crop box by Shift-dragging
# outside it before cropping; a screenshot follows each step.
#   Brenlow/tests/outside/raster_tools_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "raster_tools_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "raster_tools_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "raster_tools_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "raster_tools_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "raster_tools_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The move tool's "Show bounding box" option, as its check box sets it.
mkdir -p "$work/xdg/config/Korvi"
printf '{"bq.tool.move.showtransform": true, "bq.tool.line.width": 6, "bq.tool.line.arrowend": true}\n' \
  >"$work/xdg/config/Korvi/defaults.json"

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 photo=$4 press=$5
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
mkdir -p "$HOME"
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$photo" >"$work/korvi.log" 2>&1 &
pid=$!
name=$(basename "$photo")
for _ in $(seq 1 150); do xdotool search --name "$name" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
win=$(xdotool search --name "$name" | head -1)
focus() { xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true; }
eval "$(xdotool getwindowgeometry --shell "$win")"
cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 2 + 20))
shot() { sleep 1; import -window root "$shots/raster-tools-$1.png"; }
# A drag in screen points, in steps, with the keys held from the press.
drag() {
  local x0=$1 y0=$2 x1=$3 y1=$4 mods=${5:-}
  xdotool mousemove "$x0" "$y0"; sleep 0.2
  [[ -n "$mods" ]] && xdotool keydown "$mods"
  xdotool mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x0 + (x1 - x0) * i / 8)) $((y0 + (y1 - y0) * i / 8)); sleep 0.05
  done
  xdotool mouseup 1
  [[ -n "$mods" ]] && xdotool keyup "$mods"
  sleep 0.3
}
focus
xdotool mousemove "$cx" "$cy"; sleep 0.3
xdotool key m
drag $((cx - 160)) $((cy - 120)) $((cx + 20)) $((cy + 10))
shot ants
xdotool key ctrl+d
xdotool key l shift+l
for p in "$((cx - 150)) $((cy - 100))" "$((cx + 40)) $((cy - 120))" "$((cx + 90)) $((cy + 40))"; do
  xdotool mousemove $p click 1; sleep 0.3
done
xdotool mousemove $((cx - 60)) $((cy + 110)); sleep 0.3
shot polygon
xdotool key Escape
xdotool key b
drag $((cx - 200)) $((cy + 60)) $((cx + 200)) $((cy + 100))
shot stroke
xdotool key q; sleep 0.5
drag $((cx - 200)) $((cy - 60)) $((cx + 200)) $((cy - 20))
shot quick-mask
xdotool key q; sleep 0.5
xdotool key ctrl+d
xdotool key m
drag $((cx - 120)) $((cy - 110)) $((cx + 60)) $((cy + 20))
xdotool key ctrl+t; sleep 1
# Shift snaps the turn to 15 degrees: a sweep of about 30 from outside a corner.
drag $((cx + 90)) $((cy - 45)) $((cx + 68)) $((cy + 10)) shift
shot free-transform-selection
xdotool key Return; sleep 1
shot free-transform-committed
xdotool key ctrl+z; sleep 0.5
xdotool key ctrl+j; sleep 1
xdotool key ctrl+d
xdotool key v; sleep 0.5
xdotool mousemove "$cx" "$cy"; sleep 0.5
shot cage
drag $((cx + 60)) $((cy + 20)) $((cx + 140)) $((cy + 70))
shot cage-scaled
xdotool key ctrl+t; sleep 1
drag $((cx + 200)) $((cy - 100)) $((cx + 160)) $((cy + 10)) shift
# The palette comes up beside the open box and shows its angle.
/usr/bin/python3 "$press" "Transform" --menu "Window" >>"$shots/raster-tools.log" 2>&1 || true
shot free-transform-layer
focus
xdotool key Return; sleep 1
shot free-transform-layer-committed
xdotool key g; sleep 0.3
drag $((cx - 250)) $((cy - 150)) $((cx + 250)) $((cy + 60))
shot gradient
xdotool key u; sleep 0.3
drag $((cx - 220)) $((cy + 130)) $((cx + 180)) $((cy - 40))
shot arrowed-line
xdotool key c; sleep 0.3
drag $((cx - 170)) $((cy - 120)) $((cx + 150)) $((cy + 100))
drag $((cx + 230)) $((cy - 20)) $((cx + 220)) $((cy + 60)) shift
shot crop-turned
xdotool key Return; sleep 1
shot crop-committed
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|QObject|failed" "$work/korvi.log" >>"$shots/raster-tools.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" "$photo" "$root/Brenlow/tests/outside/atspi_press.py" \
  >"$work/session.log" 2>&1 || true
ls "$shots"/raster-tools-*.png
