#!/usr/bin/env bash
# A look at a vector window's exports under Xvfb: Korvi opens an SVG another
# program wrote, opens File ▸ Export ▸ Export PDF…, File ▸ Export Icon…
# (refused with its sentence), File ▸ Print… and View ▸ Guides; a
# screenshot follows each step. Nothing is written or printed.
#   Brenlow/tests/outside/vector_export_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "vector_export_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "vector_export_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "vector_export_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "vector_export_look: no Korvi at $korvi" >&2; exit 1; }
drawing=
for f in /usr/share/inkscape/examples/car.svgz /usr/share/inkscape/examples/gradient.svg \
  /usr/share/icons/hicolor/scalable/apps/org.inkscape.Inkscape.svg; do
  [[ -f "$f" ]] && { drawing=$f; break; }
done
[[ -n "$drawing" ]] || { echo "vector_export_look: skipped, no installed drawing" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A plain SVG copy: the window opens what another program wrote, unpacked.
case "$drawing" in
  *.svgz) gzip -dc "$drawing" >"$work/drawing.svg" ;;
  *) cp "$drawing" "$work/drawing.svg" ;;
esac

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/drawing.svg" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "drawing" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 4
/usr/bin/python3 "$press" "Export PDF…" "menu item" >>"$shots/act.log" 2>&1
sleep 4
import -window root "$shots/export-pdf-panel.png"
/usr/bin/python3 "$press" "Cancel" "push button" >>"$shots/act.log" 2>&1
sleep 2
/usr/bin/python3 "$press" "Export Icon…" "menu item" >>"$shots/act.log" 2>&1
sleep 2
import -window root "$shots/export-icon-refused.png"
/usr/bin/python3 "$press" "OK" "push button" >>"$shots/act.log" 2>&1
sleep 2
/usr/bin/python3 "$press" "Print…" "menu item" >>"$shots/act.log" 2>&1
sleep 4
import -window root "$shots/print-dialog.png"
/usr/bin/python3 "$press" "Cancel" "push button" >>"$shots/act.log" 2>&1
sleep 2
# The View menu, then its Guides submenu, opened with the pointer.
xdotool search --name "drawing" windowactivate --sync 2>/dev/null || true
xdotool mousemove 338 27 click 1
sleep 2
xdotool mousemove 370 272  # the Guides row opens its submenu on hover
sleep 2
import -window root "$shots/guides-menu.png"
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN" "$work/korvi.log" >>"$shots/act.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" \
  "$root/Brenlow/tests/outside/atspi_press.py" >"$work/session.log" 2>&1 || true
ls "$shots"/*.png
