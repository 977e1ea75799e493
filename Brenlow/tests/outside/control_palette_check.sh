#!/usr/bin/env bash
# Outside check of the Control Palette's vector strip: under Xvfb with a
# private D-Bus session and AT-SPI bus, Korvi opens a page of two shapes and
# Window ▸ Control Palette, Align and Info; AT-SPI must find the fields "X",
# "Y", "W", "H", "Rotation angle" and the nine reference cells by name.
# Screenshots (shapes selected, a text selected, Align, Info during a drag)
# are kept when a folder is given.
#   Brenlow/tests/outside/control_palette_check.sh [path/to/Korvi] [screenshot folder]
# KORVI_XVFB_DISPLAY picks the X display number (default: a free one).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-}
source "$here/atspi_session.sh"
atspi_prerequisites control_palette_check "$korvi"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shapes.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">
<g id="L1"><title>Layer 1</title>
<rect id="a" x="40" y="40" width="120" height="90" fill="#d03030" stroke="#202020" stroke-width="2" stroke-dasharray="8, 4"/>
<rect id="b" x="200" y="120" width="120" height="90" fill="#3060d0"/>
</g></svg>
SVG
cat >"$work/words.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">
<g id="L1"><title>Layer 1</title>
<text id="t" x="60" y="120" font-family="DejaVu Sans" font-size="36" fill="#206020">Korvi</text>
</g></svg>
SVG

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 here=$3
source "$here/atspi_session.sh"
atspi_start_korvi "$korvi" "$work" "$work/shapes.svg"
press() { /usr/bin/python3 "$here/atspi_press.py" "$@"; sleep 1; }
shot() { [[ -n "${SHOTS:-}" ]] && import -window root "$work/shot-$1.png"; true; }
xdotool windowactivate --sync "$win" 2>/dev/null || true
press "Control Palette" --menu Window
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key ctrl+a; sleep 1.5
/usr/bin/python3 "$here/control_palette_atspi.py" >"$work/names.txt"
shot shapes
press "Align" --menu Window
press "Info" --menu Window
xdotool windowactivate --sync "$win" 2>/dev/null || true
# A drag of the blue shape (right of the page's centre): Info follows the live box.
read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$win" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print x, y, w, h}')
xdotool mousemove $((wx + ww * 60 / 100)) $((wy + wh * 56 / 100)) mousedown 1; sleep 0.3
for step in 1 2 3 4 5 6; do xdotool mousemove_relative -- 10 6; sleep 0.15; done
shot align-info-drag
xdotool mouseup 1; sleep 1
"$korvi" "$work/words.svg" >>"$work/korvi.log" 2>&1 &
for _ in $(seq 1 150); do xdotool search --name "words.svg" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 2
text=$(xdotool search --name "words.svg" | head -1)
xdotool windowactivate --sync "$text" 2>/dev/null || true
xdotool key ctrl+a; sleep 1.5
shot text
kill "$pid" 2>/dev/null || true
RUN
atspi_run "$korvi" "$work" "$here" "$shots" 1600x1000x24

status=0
for name in "X" "Y" "W" "H" "Rotation angle" "Top Left Reference Point" "Top Center Reference Point" \
  "Top Right Reference Point" "Middle Left Reference Point" "Middle Center Reference Point" \
  "Middle Right Reference Point" "Bottom Left Reference Point" "Bottom Center Reference Point" \
  "Bottom Right Reference Point"; do
  if ! grep -Fxq "$name" "$work/names.txt" 2>/dev/null; then
    echo "control_palette_check: AT-SPI found no control named \"$name\"" >&2
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "control_palette_check: ok, AT-SPI finds the transform fields and the nine reference cells"
exit $status
