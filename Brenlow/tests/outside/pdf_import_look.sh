#!/usr/bin/env bash
# A look at File ▸ Import PDF… of a vector window under Xvfb: Korvi opens a
# small SVG, the Import PDF chooser takes a PDF that another program wrote
# (rsvg-convert from an installed drawing), and the page opens as a new
# vector document of editable paths; a screenshot follows each step.
#   Brenlow/tests/outside/pdf_import_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import rsvg-convert; do
  command -v "$tool" >/dev/null || { echo "pdf_import_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "pdf_import_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "pdf_import_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "pdf_import_look: no Korvi at $korvi" >&2; exit 1; }
drawing=
for f in /usr/share/inkscape/examples/car.svgz /usr/share/inkscape/examples/gradient.svg \
  /usr/share/icons/hicolor/scalable/apps/org.inkscape.Inkscape.svg; do
  [[ -f "$f" ]] && { drawing=$f; break; }
done
[[ -n "$drawing" ]] || { echo "pdf_import_look: skipped, no installed drawing" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case "$drawing" in
  *.svgz) gzip -dc "$drawing" >"$work/drawing.svg" ;;
  *) cp "$drawing" "$work/drawing.svg" ;;
esac
rsvg-convert -f pdf -o "$work/page.pdf" "$work/drawing.svg"
printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"><g><title>Layer 1</title>' \
  '<rect x="20" y="20" width="120" height="80" fill="#3a7bd5"/></g></svg>' >"$work/start.svg"

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 press=$4
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/start.svg" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do xdotool search --name "start" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 4
/usr/bin/python3 "$press" "Import PDF…" "menu item" >>"$shots/act.log" 2>&1
sleep 3
import -window root "$shots/import-pdf-chooser.png"
xdotool type --delay 20 "$work/page.pdf"
xdotool key Return
for _ in $(seq 1 150); do xdotool search --name "page" >/dev/null 2>&1 && break; sleep 0.2; done
# The page is converted by a child process while the window waits.
sleep 25
import -window root "$shots/imported-page.png"
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|PDF import|PDF vector" "$work/korvi.log" >>"$shots/act.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" \
  "$root/Brenlow/tests/outside/atspi_press.py" >"$work/session.log" 2>&1 || true
ls "$shots"/*.png
