#!/usr/bin/env bash
# A look at three filter dialogs previewing a photograph: under Xvfb Korvi
# opens a JPEG made from a real camera file (dcraw, then PIL at quality 90),
# and Filter ▸ Render ▸ Lighting Effects…, Filter ▸ Lens Correction… and
# Filter ▸ Distort ▸ Twirl… are chosen in turn through AT-SPI; Lens
# Correction's Remove Distortion and Twirl's Angle (each dialog's first,
# focused field) are typed in, and each dialog is shot once its preview has
# settled and closed with Escape.
#   Brenlow/tests/outside/filter_previews_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import dcraw; do
  command -v "$tool" >/dev/null || { echo "filter_previews_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "filter_previews_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi, PIL' 2>/dev/null || { echo "filter_previews_look: skipped, pyatspi or PIL is missing" >&2; exit 0; }
# The camera files beside the source tree (or beside the worktrees' folder).
samples=${KORVI_RAW_SAMPLES:-$root/../shared/fixtures/raw}
[[ -d "$samples" ]] || samples=$root/../../shared/fixtures/raw
raw=$samples/canon_eos_6d_lossy.dng
[[ -f "$raw" ]] || { echo "filter_previews_look: skipped, no camera file at $raw" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "filter_previews_look: no Korvi at $korvi" >&2; exit 1; }
mkdir -p "$shots"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dcraw -c -h -w "$raw" >"$work/photo.ppm"
/usr/bin/python3 - "$work/photo.ppm" "$work/photo.jpg" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
im.thumbnail((1200, 1200))
im.save(sys.argv[2], quality=90)
PY

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/photo.jpg" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "photo.jpg" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
import -window root "$shots/previews-photo.png"
for row in "Lighting Effects…:lighting:" "Lens Correction…:lens:60" "Twirl…:twirl:300"; do
  IFS=: read -r name shot value <<<"$row"
  /usr/bin/python3 "$press" "$name" "menu item" >>"$shots/act.log" 2>&1
  sleep 6
  if [[ -n "$value" ]]; then
    xdotool type --delay 80 "$value"
    xdotool key Tab
  fi
  sleep 6
  import -window root "$shots/previews-$shot.png"
  xdotool key Escape
  sleep 2
done
kill "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
timeout 240 dbus-run-session -- xvfb-run -a -s "-screen 0 1440x960x24" "$work/run.sh" "$korvi" "$work" "$shots" "$root/Brenlow/tests/outside/atspi_press.py" \
  >"$work/session.log" 2>&1 || true
grep -v "^$" "$work/session.log" | tail -5 || true
ls "$shots"/previews-*.png
