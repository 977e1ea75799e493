#!/usr/bin/env bash
# A look at the options bar under Xvfb: Korvi opens a photo another program
# wrote, and the tool letters B, W and G choose the Paintbrush, the Magic
# Wand and the Gradient; each new tool brings the Control Palette up with its
# row, and a screenshot of the screen follows each.
#   Brenlow/tests/outside/options_bar_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "options_bar_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x "$korvi" ]] || { echo "options_bar_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "options_bar_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 photo=$4
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
mkdir -p "$HOME"
export ASAN_OPTIONS=detect_leaks=0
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
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 + 20)); sleep 0.3
for step in "b brush" "w wand" "g gradient"; do
  set -- $step
  focus
  xdotool key "$1"; sleep 1.5
  import -window root "$shots/options-bar-$2.png"
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
xvfb-run -a -s "-screen 0 1400x900x24" "$work/run.sh" "$korvi" "$work" "$shots" "$photo"
ls "$shots"/options-bar-*.png
