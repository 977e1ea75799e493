#!/usr/bin/env bash
# A look at Liquify and Pin Warp under Xvfb: Korvi opens a photo another
# program wrote, opens Filter ▸ Distort ▸ Liquify…, drags a Forward Warp
# across it with xdotool, turns Show Mesh on, paints a Freeze Mask and
# warps over it, then cancels and opens Pin Warp…, places six pins and
# drags one; a screenshot follows each step.
#   Brenlow/tests/outside/warps_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "warps_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "warps_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "warps_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "warps_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/lib/python3/dist-packages/skimage/data/coffee.png /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "warps_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert "$photo" "$work/photo.png"

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache HOME=$work/home
mkdir -p "$HOME"
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/photo.png" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "photo.png" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
# The canvas of a warp window: left of its option column, above its footer.
canvas() {
  local id geometry
  id=$(xdotool search --name "^$1\$" | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  cx=$((X + 44 + (WIDTH - 44 - $2) / 2)) cy=$((Y + (HEIGHT - 60) / 2))
}
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  for k in $(seq 1 12); do xdotool mousemove $(($1 + k * $3 / 12)) $(($2 + k * $4 / 12)); sleep 0.03; done
  xdotool mouseup 1
}
/usr/bin/python3 "$press" "Liquify…" "menu item" >>"$shots/warps.log" 2>&1
sleep 3
import -window root "$shots/warps-liquify-opened.png"
canvas Liquify 270
drag $((cx - 60)) $((cy - 20)) 90 30
sleep 1
/usr/bin/python3 "$press" "Show Mesh" "check box" >>"$shots/warps.log" 2>&1
/usr/bin/python3 "$press" "Freeze Mask" >>"$shots/warps.log" 2>&1
drag $((cx - 40)) $((cy + 60)) 120 0
/usr/bin/python3 "$press" "Forward Warp" >>"$shots/warps.log" 2>&1
drag $((cx - 40)) $((cy + 40)) 0 60
sleep 1
import -window root "$shots/warps-liquify-mesh-freeze.png"
/usr/bin/python3 "$press" "Cancel" "push button" >>"$shots/warps.log" 2>&1
sleep 1
/usr/bin/python3 "$press" "Pin Warp…" "menu item" >>"$shots/warps.log" 2>&1
sleep 3
canvas "Pin Warp" 260
for p in "-120 -80" "120 -80" "-120 80" "120 80" "0 -100" "0 100"; do
  set -- $p
  xdotool mousemove $((cx + $1)) $((cy + $2)) click 1
  sleep 0.2
done
drag "$cx" $((cy - 100)) 40 50
sleep 2
import -window root "$shots/warps-pin-warp-six-pins.png"
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|QObject|runtime error|AddressSanitizer" "$work/korvi.log" >>"$shots/warps.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" \
  "$root/Brenlow/tests/outside/atspi_press.py" >"$work/session.log" 2>&1 || true
ls "$shots"/warps-*.png
