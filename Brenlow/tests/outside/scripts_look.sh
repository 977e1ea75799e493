#!/usr/bin/env bash
# A look at scripts under Xvfb: Korvi opens an SVG document, File ▸ Scripts
# is opened, a user script asking for one value of each of the five kinds is
# chosen, its Script Parameters dialog is confirmed and the drawing it made
# is shown; a screenshot follows each step.
#   Brenlow/tests/outside/scripts_look.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "scripts_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "scripts_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "scripts_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "scripts_look: no Korvi at $korvi" >&2; exit 1; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/xdg/data/Korvi/Scripts"
cat >"$work/drawing.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="600" height="400"><rect x="20" y="20" width="80" height="50" fill="#cccccc"/></svg>
SVG
cat >"$work/xdg/data/Korvi/Scripts/Five Kinds.jsx" <<'JSX'
// Five Kinds: one value of each kind, then a row of circles.
// @param label | Caption | string | Made by a script
// @param radius | Radius | number | 24.5 | 5..60
// @param count | How many | integer | 5 | 1..12
// @param outline | Outlined | boolean | yes
// @param colour | Colour | menu | teal | red, teal, purple
var P = Wexo_PARAMS, S = __scene, root = S.getElementById('svgcontent');
var fills = { red: '#d03030', teal: '#159a90', purple: '#7a3e9d' };
for (var i = 0; i < P.count; i++) {
  var c = S.create('circle');
  S.setAttr(c, 'cx', String(60 + i * (P.radius * 2 + 10))); S.setAttr(c, 'cy', '200');
  S.setAttr(c, 'r', String(P.radius)); S.setAttr(c, 'fill', fills[P.colour]);
  if (P.outline) { S.setAttr(c, 'stroke', '#000000'); S.setAttr(c, 'stroke-width', '3'); }
  S.append(root, c);
}
var t = app.activeDocument.textFrames.pointText([40, -320]); t.contents = P.label;
JSX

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
sleep 3
# File is the menu bar's first title; Scripts sits above Quit Korvi, and
# its first enabled row is Add Script…, then the demo scripts, then the
# user's own.
xdotool mousemove 20 27 click 1
sleep 1
xdotool key Up Up Right
sleep 2
import -window root "$shots/scripts-menu.png"
xdotool key Down Down Down Return
sleep 3
import -window root "$shots/scripts-parameters.png"
xdotool key Return
sleep 3
import -window root "$shots/scripts-result.png"
kill "$pid" 2>/dev/null || true
grep -E "ERR|WARN|script" "$work/korvi.log" >>"$shots/act.log" || true
RUN
chmod +x "$work/run.sh"
timeout 300 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x900x24" "$work/run.sh" "$korvi" "$work" "$shots" "$root/Brenlow/tests/outside/atspi_press.py" \
  >"$work/session.log" 2>&1 || true
ls "$shots"/scripts-*.png
