#!/usr/bin/env bash
# The Tools palette from outside, under Xvfb: AT-SPI finds its 20 cells by
# title in order as push buttons, Type disabled, and the selected state of
# the current tool's cell; an xdotool press held 0.40 s on the Blur cell
# opens its flyout window and one of 0.20 s makes the face
# current without a flyout. Screenshots of the palette with the flyout open
# go to the folder given.
#   Brenlow/tests/outside/tools_palette_check.sh [path/to/Korvi] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-.}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "tools_palette_check: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "tools_palette_check: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "tools_palette_check: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "tools_palette_check: no Korvi at $korvi" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "tools_palette_check: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 shots=$3 photo=$4 spi=$5
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
mkdir -p "$HOME"
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$photo" >"$work/korvi.log" 2>&1 &
name=$(basename "$photo")
for _ in $(seq 1 150); do xdotool search --name "$name" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 4
status=0
fail() { echo "tools_palette_check: $*" >&2; status=1; }
spi() { /usr/bin/python3 "$spi" "$@"; }
cells=$(spi cells)
[[ $cells == ok ]] || fail "cells: $cells"
spi press "Magic Wand"; sleep 0.5
[[ $(spi selected "Magic Wand") == yes ]] || fail "Magic Wand pressed but not selected"
read -r bx by < <(spi centre Blur)
press() { xdotool mousemove "$bx" "$by"; sleep 0.2; xdotool mousedown 1; sleep "$1"; xdotool mouseup 1; sleep 0.6; }
press 0.40
flyout() { xdotool search --onlyvisible --name '^Blur Tools$' >/dev/null 2>&1 && echo open || echo closed; }
[[ $(flyout) == open ]] || fail "a 0.40 s press opened no flyout"
[[ $(spi selected "Magic Wand") == yes ]] || fail "the long press changed the tool"
import -window root "$shots/tools-palette-flyout.png"
xdotool key Escape; sleep 0.5
[[ $(flyout) == closed ]] || fail "Escape left the flyout open"
press 0.20
[[ $(flyout) == closed ]] || fail "a 0.20 s press opened the flyout"
[[ $(spi selected Blur) == yes ]] || fail "a 0.20 s press did not make Blur current"
import -window root "$shots/tools-palette-blur.png"
exit $status
RUN
chmod +x "$work/run.sh"
xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session "$work/run.sh" "$korvi" "$work" "$shots" "$photo" \
  "$root/Brenlow/tests/outside/tools_palette_atspi.py"
