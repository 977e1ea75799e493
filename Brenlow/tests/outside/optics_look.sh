#!/usr/bin/env bash
# A look at the optics dialogs under Xvfb: Korvi opens an OpenRaster file of
# three layers made from a photo another program wrote (as it is, moved by
# a few pixels with convert -roll, blurred), opens Filter ▸ Optics ▸
# Auto-Align Layers… and Focus Stacking…, and runs the stack; a screenshot
# follows each step.
#   Brenlow/tests/outside/optics_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "optics_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "optics_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "optics_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "optics_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "optics_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/ora/data" "$work/ora/Thumbnails"
convert "$photo" -resize 640x640 "$work/ora/data/frame0.png"
convert "$work/ora/data/frame0.png" -roll +7+5 "$work/ora/data/frame1.png"
convert "$work/ora/data/frame0.png" -blur 0x3 "$work/ora/data/frame2.png"
cp "$work/ora/data/frame0.png" "$work/ora/mergedimage.png"
convert "$work/ora/data/frame0.png" -resize 256x256 "$work/ora/Thumbnails/thumbnail.png"
size=$(identify -format '%w %h' "$work/ora/data/frame0.png")
w=${size% *} h=${size#* }
cat >"$work/ora/stack.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<image version="0.0.3" w="$w" h="$h">
 <stack>
  <layer name="Blurred" src="data/frame2.png" x="0" y="0" opacity="1.0" visibility="visible"/>
  <layer name="Moved" src="data/frame1.png" x="0" y="0" opacity="1.0" visibility="visible"/>
  <layer name="Photo" src="data/frame0.png" x="0" y="0" opacity="1.0" visibility="visible"/>
 </stack>
</image>
XML
printf 'image/openraster' >"$work/ora/mimetype"
(cd "$work/ora" && /usr/bin/python3 - <<'PY'
import zipfile
with zipfile.ZipFile("../frames.ora", "w") as z:
    z.write("mimetype", compress_type=zipfile.ZIP_STORED)
    for name in ["stack.xml", "mergedimage.png", "Thumbnails/thumbnail.png",
                 "data/frame0.png", "data/frame1.png", "data/frame2.png"]:
        z.write(name, compress_type=zipfile.ZIP_DEFLATED)
PY
)

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache HOME=$work/home
mkdir -p "$HOME"
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/frames.ora" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "frames.ora" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
import -window root "$shots/optics-opened.png"
/usr/bin/python3 "$press" "Auto-Align Layers…" "menu item" >>"$shots/optics.log" 2>&1
sleep 2
import -window root "$shots/optics-auto-align-dialog.png"
/usr/bin/python3 "$press" "Cancel" "push button" >>"$shots/optics.log" 2>&1
sleep 1
/usr/bin/python3 "$press" "Focus Stacking…" "menu item" >>"$shots/optics.log" 2>&1
sleep 2
import -window root "$shots/optics-focus-stack-dialog.png"
/usr/bin/python3 "$press" "OK" "push button" >>"$shots/optics.log" 2>&1
sleep 5
import -window root "$shots/optics-focus-stacked.png"
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|QObject" "$work/korvi.log" >>"$shots/optics.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" \
  "$root/Brenlow/tests/outside/atspi_press.py" >"$work/session.log" 2>&1 || true
ls "$shots"/optics-*.png
