#!/usr/bin/env bash
# A look at the View, Edit and Object menus under Xvfb, opened as a user
# opens them, over a vector window (an installed drawing, its shapes
# selected with Ctrl+A) and then over a photo; a screenshot of each open menu.
#   Brenlow/tests/outside/vector_menus_look.sh [path/to/Korvi] [folder for the screenshots] [drawing] [photo]
# KORVI_XVFB_DISPLAY picks the X display number (default: a free one).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
drawing=${3:-/usr/share/inkscape/examples/blend_modes.svg}
photo=${4:-/usr/share/hugin/xrc/data/help_en_EN/Celeste_cpeditor_pre.jpg}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "vector_menus_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "vector_menus_look: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "vector_menus_look: skipped, pyatspi is missing" >&2; exit 0; }
[[ -f "$drawing" && -f "$photo" ]] || { echo "vector_menus_look: skipped, no drawing or photo" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "vector_menus_look: no Korvi at $korvi" >&2; exit 1; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$drawing" "$work/drawing.svg"
cp "$photo" "$work/photo.jpg"

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 here=$4
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
atspi() { /usr/bin/python3 "$here/vector_menus_atspi.py" "$@"; }
look() {
  local name=$1 kind=$2 win
  "$korvi" "$work/$name" >>"$work/korvi.log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 300); do xdotool search --name "$name" >/dev/null 2>&1 && break; sleep 0.2; done
  sleep 4
  win=$(xdotool search --name "$name" | head -1)
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  [[ $kind == vector ]] && { xdotool key ctrl+a; sleep 1; }
  for menu in View Edit Object; do
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    read -r x y < <(atspi centre "$menu") || continue
    xdotool mousemove "$x" "$y" click 1; sleep 1.5
    import -window root "$shots/$kind-$menu.png"
    atspi rows "$menu" >"$shots/$kind-$menu.txt" 2>&1
    xdotool key Escape; sleep 0.5
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
look drawing.svg vector
look photo.jpg photo
RUN
chmod +x "$work/run.sh"
display=()
[[ -n "${KORVI_XVFB_DISPLAY:-}" ]] && display=(-n "$KORVI_XVFB_DISPLAY") || display=(-a)
timeout 300 dbus-run-session -- xvfb-run "${display[@]}" -s "-screen 0 1600x1000x24" \
  "$work/run.sh" "$korvi" "$work" "$shots" "$here" >/dev/null 2>&1 || true
ls "$shots"/vector-*.png "$shots"/photo-*.png 2>/dev/null || { echo "vector_menus_look: no screenshots" >&2; exit 1; }
