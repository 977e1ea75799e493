#!/usr/bin/env bash
# A look at printing under Xvfb: Korvi opens a photo another program wrote,
# opens File ▸ Print, turns on Convert to CMYK and previews the Magenta
# plate, then opens the Halftone Screen and Transfer dialogs; a screenshot
# follows each step. Nothing is printed.
#   Brenlow/tests/outside/print_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "print_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "print_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "print_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "print_look: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "print_look: skipped, no installed photo" >&2; exit 0; }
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
for _ in $(seq 1 150); do xdotool search --name "$(basename "$photo")" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
/usr/bin/python3 "$press" "Print…" "menu item" >>"$shots/act.log" 2>&1
sleep 4
import -window root "$shots/print-settings.png"
/usr/bin/python3 "$press" "Convert to CMYK" "check box" >>"$shots/act.log" 2>&1
sleep 4
/usr/bin/python3 "$press" "Magenta plate" >>"$shots/act.log" 2>&1
sleep 4
import -window root "$shots/print-magenta-plate.png"
/usr/bin/python3 "$press" "Cancel" "push button" >>"$shots/act.log" 2>&1
sleep 2
/usr/bin/python3 "$press" "Halftone Screen…" "menu item" >>"$shots/act.log" 2>&1
sleep 3
/usr/bin/python3 "$press" "Use Printer's Default Screens" "check box" >>"$shots/act.log" 2>&1
sleep 2
import -window root "$shots/print-halftone.png"
/usr/bin/python3 "$press" "Cancel" "push button" >>"$shots/act.log" 2>&1
sleep 2
/usr/bin/python3 "$press" "Transfer…" "menu item" >>"$shots/act.log" 2>&1
sleep 3
import -window root "$shots/print-transfer.png"
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN" "$work/korvi.log" >>"$shots/act.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" "$photo" "$root/Brenlow/tests/outside/atspi_press.py" \
  >"$work/session.log" 2>&1 || true
ls "$shots"/print-*.png
