#!/usr/bin/env bash
# Outside check of the Help menu's windows: under Xvfb with a private D-Bus
# session and AT-SPI bus, Korvi opens a page; the rows of its menu bar with
# a shortcut, read over AT-SPI, must be exactly the rows of the Keyboard
# Shortcuts window and, for items without a submenu, those of the Help
# window's shortcut section, with the same keys.
#   Brenlow/tests/outside/help_menus_check.sh [path/to/Korvi] [screenshot folder]
# KORVI_XVFB_DISPLAY picks the X display number (default: a free one).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-}
for tool in xvfb-run dbus-run-session openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "help_menus_check: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "help_menus_check: skipped, at-spi2-core is missing" >&2; exit 0; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "help_menus_check: skipped, pyatspi is missing" >&2; exit 0; }
[[ -x "$korvi" ]] || { echo "help_menus_check: no Korvi at $korvi" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect x="40" y="40" width="120" height="90"/></svg>' >"$work/page.svg"

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 here=$3
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
openbox >/dev/null 2>&1 &
sleep 1
"$korvi" "$work/page.svg" >"$work/korvi.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do xdotool search --name "page.svg" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3
win=$(xdotool search --name "page.svg" | head -1)
atspi() { /usr/bin/python3 "$here/help_menus_atspi.py" "$@"; }
atspi menus | sort >"$work/menus.txt"
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key ctrl+alt+shift+k; sleep 2
atspi browser | sort >"$work/browser.txt"
[[ -n "${SHOTS:-}" ]] && import -window root "$work/shot-browser.png"
xdotool key Escape; sleep 0.5
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key ctrl+question; sleep 3
atspi helptext | sort >"$work/help.txt"
[[ -n "${SHOTS:-}" ]] && import -window root "$work/shot-help.png"
kill "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"
display=()
[[ -n "${KORVI_XVFB_DISPLAY:-}" ]] && display=(-n "$KORVI_XVFB_DISPLAY") || display=(-a)
SHOTS=$shots timeout 300 dbus-run-session -- xvfb-run "${display[@]}" -s "-screen 0 1400x1000x24" \
  "$work/run.sh" "$korvi" "$work" "$here" >/dev/null 2>&1 || true
[[ -n "$shots" ]] && cp "$work"/shot-*.png "$shots"/ 2>/dev/null

status=0
if [[ ! -s "$work/menus.txt" ]]; then
  echo "help_menus_check: no menu rows read over AT-SPI" >&2; exit 1
fi
if ! diff -u "$work/menus.txt" "$work/browser.txt" >"$work/browser.diff"; then
  echo "help_menus_check: the browser's rows differ from the menu bar's:" >&2; head -20 "$work/browser.diff" >&2; status=1
fi
# The help text lists items without a submenu and leaves the Tools submenu out.
if ! comm -23 "$work/help.txt" "$work/menus.txt" | grep -q . ; then :; else
  echo "help_menus_check: help rows not in the menu bar:" >&2; comm -23 "$work/help.txt" "$work/menus.txt" | head -20 >&2; status=1
fi
missing=$(comm -23 "$work/menus.txt" "$work/help.txt" | wc -l)
if [[ ! -s "$work/help.txt" || $missing -gt 0 ]]; then
  echo "help_menus_check: $missing menu rows missing from the help text:" >&2; comm -23 "$work/menus.txt" "$work/help.txt" | head -20 >&2; status=1
fi
[[ $status -eq 0 ]] && echo "help_menus_check: ok, $(wc -l <"$work/menus.txt") rows and keys agree over AT-SPI"
exit $status
