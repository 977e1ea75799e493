#!/usr/bin/env bash
# Outside check of the palette layout and the document window's chrome:
# under Xvfb with openbox, Korvi opens a PNG that PIL wrote with Tools,
# Swatches and Layers stored as shown. xdotool must find Swatches 16 points from the
# screen's right and top edges with Layers flush under it; a palette moved
# by xdotool must have its new frame stored (read with jq); a damaged stored
# workspace must be set aside while the readable one stays; "150 %" typed in
# the zoom field must zoom to 150; and a screen shrunk with xrandr must
# bring Swatches back onto it. Screenshots are kept for a look.
#   Brenlow/tests/outside/palette_layout_check.sh [path/to/Korvi] [shots-folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-}
for tool in xvfb-run openbox xdotool xwininfo xrandr jq import; do
  command -v "$tool" >/dev/null || { echo "palette_layout_check: skipped, $tool is missing" >&2; exit 0; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "palette_layout_check: skipped, PIL is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "palette_layout_check: no Korvi at $korvi" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/photo.png" <<'PY'
import sys
from PIL import Image
im = Image.new('RGB', (900, 700))
im.putdata([((x * 3) % 256, (y * 5) % 256, 128) for y in range(700) for x in range(900)])
im.save(sys.argv[1])
PY
mkdir -p "$work/xdg/config/Korvi"
cat >"$work/xdg/config/Korvi/defaults.json" <<'JSON'
{"WexoPaletteVisible.Tools": true, "WexoPaletteVisible.Swatches": true, "WexoPaletteVisible.Layers": true,
 "WexoPaletteWorkspaces": [{"name": "Broken", "palettes": {"Layers": {"frame": "{{1, 2}, {3, 4}}"}}},
                           {"name": "Kept", "palettes": {"Layers": {"visible": true}}}]}
JSON

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/photo.png" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "photo.png" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
geometry() { xdotool search --name "^$1\$" | head -1 | xargs -r xdotool getwindowgeometry --shell | tr '\n' ' '; }
echo "swatches $(geometry Swatches)" >>"$work/out.txt"
echo "layers $(geometry Layers)" >>"$work/out.txt"
echo "tools $(geometry Tools)" >>"$work/out.txt"
import -window root "$work/start.png"
win=$(xdotool search --onlyvisible --name "photo.png @" | head -1)
echo "window $(xdotool getwindowgeometry --shell "$win" | tr "\n" " ")" >>"$work/out.txt"
# xdotool counts a decorated window's frame offset twice under openbox.
echo "client TOP=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left Y: *//p')" >>"$work/out.txt"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The zoom field sits at the left end of the status row, at the bottom of
# the window or of the screen, whichever is higher.
bottom=$((Y + HEIGHT < 1000 ? Y + HEIGHT : 1000))
xdotool mousemove $((X + 40)) $((bottom - 11)) click 1
sleep 0.5
xdotool key End; for _ in 1 2 3 4 5 6; do xdotool key BackSpace; done
xdotool type " 150 % "; xdotool key Return
sleep 1.5
echo "title $(xdotool getwindowname "$win")" >>"$work/out.txt"
import -window root "$work/zoomed.png"
layers=$(xdotool search --name "^Layers\$" | head -1)
xdotool windowmove "$layers" 300 200
sleep 1.5
echo "moved $(geometry Layers)" >>"$work/out.txt"
cp "$work/xdg/config/Korvi/defaults.json" "$work/after_move.json"
xrandr --fb 1200x800 >/dev/null 2>&1
sleep 2
echo "shrunk $(geometry Swatches)" >>"$work/out.txt"
import -window root "$work/shrunk.png"
kill "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24 +extension RANDR" "$work/run.sh" "$korvi" "$work" >/dev/null 2>&1 || true
[[ -n "$shots" ]] && cp "$work"/*.png "$shots"/ 2>/dev/null || true
cat "$work/out.txt" 2>/dev/null || { echo "palette_layout_check: Korvi did not show its palettes" >&2; exit 1; }

status=0
field() { sed -n "s/^$1 .*$2=\([0-9-]*\).*/\1/p" "$work/out.txt"; }
sx=$(field swatches X) sy=$(field swatches Y) sw=$(field swatches WIDTH) sh=$(field swatches HEIGHT)
lx=$(field layers X) ly=$(field layers Y) lw=$(field layers WIDTH)
tx=$(field tools X) ty=$(field tools Y) top=$(field client TOP)
# Between the client area's top and the palettes: the menu bar and the
# 26-point tab strip (45 to 60 points), then the 16-point inset.
chrome=$((${sy:-0} - 16 - ${top:-0}))
[[ -n "$sx" && -n "$top" && $((sx + sw)) -eq 1584 && $chrome -ge 45 && $chrome -le 60 ]] ||
  { echo "palette_layout_check: Swatches is not 16 points from the right and under the window's tabs ($sy, client $top)" >&2; status=1; }
[[ -n "$tx" && "$tx" -eq 16 && "$ty" -eq "$sy" ]] ||
  { echo "palette_layout_check: Tools is not 16 points in at the level of Swatches ($tx, $ty)" >&2; status=1; }
[[ -n "$lx" && $((lx + lw)) -eq 1584 && "$ly" -eq $((sy + sh)) ]] ||
  { echo "palette_layout_check: Layers is not flush under Swatches" >&2; status=1; }
grep -q "^title .* @ 150%" "$work/out.txt" || { echo "palette_layout_check: typing 150 % did not zoom to 150" >&2; status=1; }
stored=$(jq -r '."WexoPalette.Layers"' "$work/after_move.json")
mx=$(field moved X) my=$(field moved Y) mh=$(field moved HEIGHT)
[[ "$stored" == "{{$mx, $((1000 - my - mh))},"* && "$mx" -eq 300 ]] ||
  { echo "palette_layout_check: the moved Layers frame was not stored ($stored)" >&2; status=1; }
[[ "$(jq -r '."WexoPaletteWorkspaces" | map(.name) | index("Kept")' "$work/after_move.json")" != "null" ]] ||
  { echo "palette_layout_check: the readable workspace was not kept" >&2; status=1; }
[[ "$(jq -r '."WexoPaletteWorkspaces.unreadable"[0].name' "$work/after_move.json")" == "Broken" ]] ||
  { echo "palette_layout_check: the damaged workspace was not set aside" >&2; status=1; }
kx=$(field shrunk X) kw=$(field shrunk WIDTH)
[[ -n "$kx" && $((kx + kw)) -le 1200 ]] || { echo "palette_layout_check: Swatches stayed off the shrunk screen" >&2; status=1; }
[[ $status -eq 0 ]] && echo "palette layout ok"
exit $status
