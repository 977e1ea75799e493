#!/usr/bin/env bash
# Outside check of the raster clipboard and the Select menu: under Xvfb
# Korvi opens a PNG that PIL wrote; after Select All and Ctrl+C, xclip must
# list the image types on the CLIPBOARD selection, and the PNG and TIFF it
# reads must decode in Pillow (and tifffile) to the document's pixels, the
# PDF through pdftoppm within 1. A PNG put there with xclip and pasted with
# Ctrl+V must come back through Copy Merged as the same pixels. Screenshots
# of the Select menu and of Feather… over the marching ants are kept.
# Run it by hand or from the outside checks; it needs no build of its own.
#   Brenlow/tests/outside/clipboard_check.sh [path/to/Korvi] [screenshot folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-}
for tool in xvfb-run dbus-run-session openbox xdotool xclip import pdftoppm; do
  command -v "$tool" >/dev/null || { echo "clipboard_check: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "clipboard_check: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi, PIL, numpy' 2>/dev/null || { echo "clipboard_check: skipped, pyatspi, PIL or numpy is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "clipboard_check: no Korvi at $korvi" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/photo.png" "$work/paste.png" <<'PY'
import sys
from PIL import Image
w, h = 240, 160
im = Image.new('RGB', (w, h))
im.putdata([((x * 3) % 256, (y * 5) % 256, (x + y) % 256) for y in range(h) for x in range(w)])
im.save(sys.argv[1])
other = Image.new('RGB', (w, h))
other.putdata([((255 - x) % 256, (y * 7) % 256, 40) for y in range(h) for x in range(w)])
other.save(sys.argv[2])
PY

cat >"$work/menu.py" <<'PY'
import sys, pyatspi
def korvi():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Korvi":
            return app
def find(node, role, name=None):
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for child in node:
        if child is None: continue
        found = find(child, role, name)
        if found: return found
node = find(korvi(), sys.argv[1], sys.argv[2])
action = node.queryAction()
for i in range(action.nActions):
    if action.getName(i) in ("click", "press", "activate", "Press"):
        action.doAction(i)
        break
else:
    action.doAction(0)
PY

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/photo.png" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "photo.png" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 2
win=$(xdotool search --name "photo.png" | head -1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key ctrl+a; sleep 0.5
xdotool key ctrl+c; sleep 1
xclip -selection clipboard -t TARGETS -o >"$work/targets.txt" 2>&1
start=$EPOCHREALTIME
xclip -selection clipboard -t image/png -o >"$work/out.png"
echo "png $start $EPOCHREALTIME" >>"$work/times.txt"
xclip -selection clipboard -t image/tiff -o >"$work/out.tif"
xclip -selection clipboard -t application/pdf -o >"$work/out.pdf"
# The Select menu, then Feather… over the marching ants.
/usr/bin/python3 "$work/menu.py" menu Select; sleep 1.5
import -window root "$work/select_menu.png"
xdotool key Escape; sleep 0.5
/usr/bin/python3 "$work/menu.py" "menu item" "Feather…"; sleep 1.5
xdotool type "12"; sleep 0.5
import -window root "$work/feather_dialog.png"
xdotool key Return; sleep 1.5
xdotool windowactivate --sync "$win" 2>/dev/null || true
import -window root "$work/feathered.png"
# A picture another program put on the clipboard, pasted, read back merged.
xdotool key ctrl+d; sleep 0.5
xclip -selection clipboard -t image/png -i "$work/paste.png"; sleep 0.5
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key ctrl+v; sleep 1.5
xdotool key ctrl+a; sleep 0.5
xdotool key shift+ctrl+c; sleep 1
xclip -selection clipboard -t image/png -o >"$work/merged.png"
kill "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" \
  >/dev/null 2>&1 || true
[[ -n "$shots" ]] && cp "$work"/select_menu.png "$work"/feather_dialog.png "$work"/feathered.png "$shots"/ 2>/dev/null

status=0
echo "TARGETS: $(tr '\n' ' ' <"$work/targets.txt")"
for type in image/png image/tiff image/jpeg application/pdf; do
  grep -qx "$type" "$work/targets.txt" || { echo "clipboard_check: $type is not offered" >&2; status=1; }
done
# pdftoppm smooths images drawn below four times their size, so the page is
# rendered at 288 dpi and each pixel read at its centre.
pdftoppm -r 288 -png -singlefile "$work/out.pdf" "$work/pdf" 2>/dev/null || true
/usr/bin/python3 - "$work" <<'PY' || status=1
import sys, numpy as np
from PIL import Image
w = sys.argv[1]
ref = np.asarray(Image.open(w + "/photo.png").convert("RGB")).astype(int)
bad = 0
def check(name, path, tolerance, step=1):
    global bad
    try:
        im = np.asarray(Image.open(path).convert("RGB")).astype(int)[step // 2::step, step // 2::step]
    except Exception as e:
        print("%s: does not decode (%s)" % (name, e)); bad = 1; return
    if im.shape != ref.shape:
        print("%s: size %s, expected %s" % (name, im.shape, ref.shape)); bad = 1; return
    diff = int(np.abs(im - ref).max())
    print("%s: max difference %d" % (name, diff))
    if diff > tolerance: bad = 1
check("PNG", w + "/out.png", 0)
check("TIFF", w + "/out.tif", 0)
check("PDF (pdftoppm at 288 dpi)", w + "/pdf.png", 1, 4)
try:
    import tifffile
    t = tifffile.imread(w + "/out.tif")[..., :3].astype(int)
    d = int(np.abs(t - ref).max())
    print("TIFF (tifffile): max difference %d" % d)
    if d: bad = 1
except ImportError:
    pass
paste = np.asarray(Image.open(w + "/paste.png").convert("RGB")).astype(int)
try:
    merged = np.asarray(Image.open(w + "/merged.png").convert("RGB")).astype(int)
    d = int(np.abs(merged - paste).max()) if merged.shape == paste.shape else -1
    print("pasted PNG read back merged: max difference %d" % d)
    if d != 0: bad = 1
except Exception as e:
    print("pasted PNG: nothing read back (%s)" % e); bad = 1
sys.exit(bad)
PY
[[ -s "$work/times.txt" ]] && awk '{printf "xclip -o -t image/png: %.0f ms\n", ($3 - $2) * 1000}' "$work/times.txt"
exit $status
