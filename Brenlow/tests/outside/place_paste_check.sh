#!/usr/bin/env bash
# Outside check of pasting a copied TIFF file: under Xvfb Korvi opens a PNG
# that PIL wrote; one .tif file (written by PIL) put on the CLIPBOARD with
# `xclip -t text/uri-list` and pasted with Ctrl+V must become a smart object
# named after the file, outlined until Return confirms it (the window then
# shows the document edited); the same file listed twice must not (it goes
# the pixel road). Screenshots of the pending and the confirmed placement are kept.
# Run it by hand or from the outside checks; it needs no build of its own.
#   Brenlow/tests/outside/place_paste_check.sh [path/to/Korvi] [screenshot folder]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/Brenlow/Korvi}
shots=${2:-}
for tool in xvfb-run openbox xdotool xclip import; do
  command -v "$tool" >/dev/null || { echo "place_paste_check: skipped, $tool is missing" >&2; exit 0; }
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || { echo "place_paste_check: skipped, PIL is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "place_paste_check: no Korvi at $korvi" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work/photo.png" "$work/Scan Copy.tif" <<'PY'
import sys
from PIL import Image
Image.new('RGB', (900, 600), (40, 90, 160)).save(sys.argv[1])
im = Image.new('RGB', (300, 200), (230, 200, 40))
im.save(sys.argv[2], dpi=(72, 72))
PY

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0
mkdir -p "$HOME"
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/photo.png" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do xdotool search --name "photo.png" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
uri="file://$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$work/Scan Copy.tif")"
printf '%s\r\n%s\r\n' "$uri" "$uri" | xclip -selection clipboard -t text/uri-list -i; sleep 1
xdotool key ctrl+v; sleep 2
xdotool getwindowname "$(xdotool search --name 'photo.png' | head -1)" >"$work/title-two.txt"
printf '%s\r\n' "$uri" | xclip -selection clipboard -t text/uri-list -i; sleep 1
xdotool key ctrl+v; sleep 3
import -window root "$work/pending.png"
xdotool getwindowname "$(xdotool search --name 'photo.png' | head -1)" >"$work/title-pending.txt"
xdotool key Return; sleep 2
import -window root "$work/confirmed.png"
xdotool getwindowname "$(xdotool search --name 'photo.png' | head -1)" >"$work/title-confirmed.txt"
kill "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
timeout 300 xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" >/dev/null 2>&1 || true
[[ -n "$shots" ]] && cp "$work"/pending.png "$work"/confirmed.png "$shots"/ 2>/dev/null

status=0
grep -q "(Scan Copy," "$work/title-two.txt" 2>/dev/null &&
  { echo "place_paste_check: two files on the clipboard were placed as a smart object" >&2; status=1; }
grep -q "(Scan Copy," "$work/title-pending.txt" 2>/dev/null ||
  { echo "place_paste_check: the TIFF file did not become the active layer: $(cat "$work/title-pending.txt" 2>/dev/null)" >&2; status=1; }
grep -q '(Scan Copy,.*\*' "$work/title-confirmed.txt" 2>/dev/null ||
  { echo "place_paste_check: the confirmed placement left the document unedited: $(cat "$work/title-confirmed.txt" 2>/dev/null)" >&2; status=1; }
[[ $status -eq 0 ]] && echo "place_paste_check: ok"
exit $status
