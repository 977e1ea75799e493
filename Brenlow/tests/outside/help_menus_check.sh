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
source "$here/atspi_session.sh"
atspi_prerequisites help_menus_check "$korvi"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect x="40" y="40" width="120" height="90"/></svg>' >"$work/page.svg"

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 here=$3
source "$here/atspi_session.sh"
atspi_start_korvi "$korvi" "$work" "$work/page.svg"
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
atspi_run "$korvi" "$work" "$here" "$shots"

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
