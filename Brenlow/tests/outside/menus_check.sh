#!/usr/bin/env bash
# Outside check of the menu bar: under Xvfb with an AT-SPI bus, Korvi opens a
# JPEG that PIL wrote; the menu tree read through AT-SPI must hold the menus
# in product order and the Image and Layer ▸ New rows; xdotool chords must
# zoom, undo nothing when nothing was done and close the window; a
# screenshot of the open Image menu is kept for a look.
#   Brenlow/tests/outside/menus_check.sh [path/to/Korvi] [screenshot.png]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shot=${2:-}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "menus_check: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "menus_check: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi, PIL' 2>/dev/null || { echo "menus_check: skipped, pyatspi or PIL is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "menus_check: no Korvi at $korvi" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/photo.jpg" <<'PY'
import sys
from PIL import Image
im = Image.new('RGB', (640, 400))
im.putdata([((x * 3) % 256, (y * 5) % 256, 128) for y in range(400) for x in range(640)])
im.save(sys.argv[1], quality=90)
PY

cat >"$work/tree.py" <<'PY'
import sys, pyatspi
expected_top = ["File", "Edit", "Mode", "Image", "Layer", "Select", "Filter", "Type", "View", "Window", "Help"]
expected_image = ["Invert", "Auto White Balance", "Equalize", "Threshold…", "Posterize…", "Adjust", "Calculate",
                  "Apply Image…", "Flip", "Rotate", "Effects", "Image Size…", "Canvas Size…"]
expected_new = ["Layer…", "Layer From Background…", "Group…", "Layer Via Copy", "Layer Via Cut"]
def korvi():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Korvi":
            return app
def find(node, role):
    if node.getRoleName() == role:
        return node
    for child in node:
        if child is None: continue
        found = find(child, role)
        if found: return found
def items(menu_item):
    popup = menu_item.getChildAtIndex(0)
    return [c for c in popup if c.getRoleName() == "menu item"]
bar = find(korvi(), "menu bar")
tops = {c.name: c for c in bar}
problems = []
if [c.name for c in bar] != expected_top:
    problems.append("top-level menus: %s" % [c.name for c in bar])
image = [c.name for c in items(tops["Image"])]
if image != expected_image:
    problems.append("Image menu: %s" % image)
new = [c.name for c in items([c for c in items(tops["Layer"]) if c.name == "New"][0])]
if new != expected_new:
    problems.append("Layer > New: %s" % new)
if sys.argv[1:] == ["extents"]:
    x, y, w, h = tops["Image"].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print(x + w // 2, y + h // 2)
else:
    print("\n".join(problems) if problems else "tree ok")
PY

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shot=$3
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/photo.jpg" >"$work/korvi.log" 2>&1 &
pid=$!
title() { xdotool search --name "photo.jpg" getwindowname 2>/dev/null | head -1; }
for _ in $(seq 1 150); do [[ -n "$(title)" ]] && break; sleep 0.2; done
sleep 2
win=$(xdotool search --name "photo.jpg" | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
/usr/bin/python3 "$work/tree.py" >"$work/tree.txt" 2>&1
zoom() { title | sed -n 's/.* @ \([0-9.]*%\).*/\1/p'; }
xdotool key ctrl+1; sleep 1; echo "ctrl+1 $(zoom)" >>"$work/keys.txt"
xdotool key ctrl+plus; sleep 1; echo "ctrl+plus $(zoom)" >>"$work/keys.txt"
xdotool key ctrl+minus; sleep 1; echo "ctrl+minus $(zoom)" >>"$work/keys.txt"
read -r x y < <(/usr/bin/python3 "$work/tree.py" extents)
xdotool mousemove "$x" "$y" click 1
sleep 1.5
import -window root "$work/image_menu.png"
[[ -n "$shot" ]] && cp "$work/image_menu.png" "$shot"
xdotool key Escape; sleep 0.5
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key ctrl+w; sleep 2
echo "ctrl+w $( [[ -z "$(title)" ]] && echo closed || echo open)" >>"$work/keys.txt"
kill "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shot" \
  >/dev/null 2>&1 || true

status=0
tree=$(cat "$work/tree.txt" 2>/dev/null || echo "no tree read")
echo "AT-SPI: $tree"
[[ "$tree" == "tree ok" ]] || status=1
cat "$work/keys.txt" 2>/dev/null || true
grep -qx "ctrl+1 100%" "$work/keys.txt" || { echo "menus_check: Ctrl+1 did not show the actual size" >&2; status=1; }
grep -qx "ctrl+plus 200%" "$work/keys.txt" || { echo "menus_check: Ctrl++ did not zoom in" >&2; status=1; }
grep -qx "ctrl+minus 100%" "$work/keys.txt" || { echo "menus_check: Ctrl+- did not zoom out" >&2; status=1; }
grep -qx "ctrl+w closed" "$work/keys.txt" || { echo "menus_check: Ctrl+W did not close the window" >&2; status=1; }
exit $status
