#!/usr/bin/env bash
# A look at the page frame through size changes under Xvfb: Korvi opens a
# photo another program wrote, shows it at 100 %, narrows it through Image
# Size (proportions unlinked), undoes that, rotates it a quarter turn and fits
# it in the window again with Ctrl+0; a screenshot follows each step.
#   Brenlow/tests/outside/geometry_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "geometry_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "geometry_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "geometry_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "geometry_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "geometry_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 photo=$4 press=$5
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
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
focus; xdotool key ctrl+1
sleep 2
import -window root "$shots/geometry-opened.png"
/usr/bin/python3 "$press" "Image Size…" "menu item" >>"$shots/geometry.log" 2>&1
sleep 2
/usr/bin/python3 "$press" "Constrain Proportions" "check box" >>"$shots/geometry.log" 2>&1
sleep 0.5
# The dialog puts the keyboard in its first field, the width.
xdotool key ctrl+a; xdotool type --delay 50 "200"; xdotool key Tab
sleep 0.5
import -window root "$shots/geometry-image-size-dialog.png"
/usr/bin/python3 "$press" "OK" "push button" >>"$shots/geometry.log" 2>&1
sleep 3
import -window root "$shots/geometry-narrowed.png"
xdotool search --name "$name" getwindowname >>"$shots/geometry.log" 2>&1 || true
focus; xdotool key ctrl+z
sleep 3
import -window root "$shots/geometry-undone.png"
xdotool search --name "$name" getwindowname >>"$shots/geometry.log" 2>&1 || true
/usr/bin/python3 "$press" "90° CW" "menu item" >>"$shots/geometry.log" 2>&1
sleep 3
import -window root "$shots/geometry-rotated.png"
xdotool search --name "$name" getwindowname >>"$shots/geometry.log" 2>&1 || true
focus; xdotool key ctrl+0
sleep 2
import -window root "$shots/geometry-fitted.png"
xdotool search --name "$name" getwindowname >>"$shots/geometry.log" 2>&1 || true
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|QObject" "$work/korvi.log" >>"$shots/geometry.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" "$photo" "$root/Brenlow/tests/outside/atspi_press.py" \
  >"$work/session.log" 2>&1 || true
ls "$shots"/geometry-*.png
