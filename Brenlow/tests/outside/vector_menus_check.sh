#!/usr/bin/env bash
# Outside check of a vector window's menus: under Xvfb with a private D-Bus
# session and AT-SPI bus, Korvi opens a page of two shapes; the Edit, Object,
# Object ▸ Path, Type and View rows read through AT-SPI, each menu opened as
# a user opens it, must be enabled and checked as the window's rules say,
# first with nothing selected, then after Ctrl+A. Screenshots of the open
# menus are kept when a folder is given.
#   Brenlow/tests/outside/vector_menus_check.sh [path/to/Korvi] [screenshot folder]
# KORVI_XVFB_DISPLAY picks the X display number (default: a free one).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
korvi=${1:-$root/build/test/Brenlow/Korvi}
shots=${2:-}
source "$here/atspi_session.sh"
atspi_prerequisites vector_menus_check "$korvi"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shapes.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">
<g id="L1"><title>Layer 1</title>
<rect id="a" x="40" y="40" width="120" height="90" fill="#d03030"/>
<rect id="b" x="200" y="120" width="120" height="90" fill="#3060d0"/>
</g></svg>
SVG

# The rows as the window's rules set them: menu, row, state (and "checked"
# where the row shows a check mark), for nothing selected and for the two
# shapes selected.
cat >"$work/expected-none.txt" <<'ROWS'
Edit	Select All	enabled
Edit	Deselect All	disabled
Edit	New Brush	disabled
Edit	Apply Brush to Selection	disabled
Edit	Define Brush from Selection	disabled
Edit	Edit Original	disabled
Object	Group	disabled
Object	Ungroup	disabled
Object	Expand…	disabled
Object	Rasterize…	disabled
Object > Path	Join	disabled
Object > Path	Smooth	disabled
Object > Path	Average…	disabled
Object > Path	Reorient Path	disabled
Object > Path	Convert to Path	disabled
Type	Create Outlines	disabled
Type	Fit Headline	disabled
View	Outline	enabled
View	Show Grid	enabled
View	Smart Guides	enabled	checked
View	Snap To Grid	enabled
View	Snap To Point	enabled	checked
ROWS
cat >"$work/expected-selected.txt" <<'ROWS'
Edit	Select All	enabled
Edit	Deselect All	enabled
Edit	New Brush	enabled
Edit	Apply Brush to Selection	disabled
Edit	Define Brush from Selection	enabled
Edit	Edit Original	disabled
Object	Group	enabled
Object	Ungroup	disabled
Object	Expand…	enabled
Object	Rasterize…	enabled
Object	Convert to Vector…	disabled
Object > Path	Join	enabled
Object > Path	Smooth	disabled
Object > Path	Average…	disabled
Object > Path	Add Anchor Points	enabled
Object > Path	Round Corners…	enabled
Object > Path	Round Selected Corners…	disabled
Object > Path	Convert to Path	enabled
Type	Create Outlines	disabled
View	Outline	enabled
View	Smart Guides	enabled	checked
ROWS

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 work=$2 here=$3
source "$here/atspi_session.sh"
atspi_start_korvi "$korvi" "$work" "$work/shapes.svg"
atspi() { /usr/bin/python3 "$here/vector_menus_atspi.py" "$@"; }
# Opens a menu (and a submenu row) as a user does, reads its rows, closes it.
read_menu() {
  local state=$1; shift
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win" 2>/dev/null || true
  read -r x y < <(atspi centre "$1") || return
  xdotool mousemove "$x" "$y" click 1; sleep 1
  if [[ $# -gt 1 ]]; then
    read -r x y < <(atspi centre "$1" "$2") || return
    xdotool mousemove "$x" "$y"; sleep 1.2
  fi
  local name=$1; [[ $# -gt 1 ]] && name="$1 > $2"
  atspi rows "$@" | sed "s/^/$name\t/" >>"$work/read-$state.txt"
  [[ -n "${SHOTS:-}" ]] && import -window root "$work/shot-$state-${name// /_}.png"
  xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.5
}
for state in none selected; do
  if [[ $state == selected ]]; then
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key ctrl+a; sleep 1
  fi
  read_menu $state Edit
  read_menu $state Object
  read_menu $state Object Path
  read_menu $state Type
  read_menu $state View
done
kill "$pid" 2>/dev/null || true
RUN
atspi_run "$korvi" "$work" "$here" "$shots"

status=0
for state in none selected; do
  if [[ ! -s "$work/read-$state.txt" ]]; then
    echo "vector_menus_check: nothing read over AT-SPI ($state)" >&2; status=1; continue
  fi
  while IFS= read -r line; do
    menu=${line%%$'\t'*}; rest=${line#*$'\t'}; row=${rest%%$'\t'*}
    found=$(awk -F'\t' -v m="$menu" -v r="$row" '$1 == m && $2 == r' "$work/read-$state.txt" | head -1)
    if [[ "$found" != "$line" ]]; then
      echo "vector_menus_check ($state): expected [$line], read [${found:-nothing}]" >&2; status=1
    fi
  done <"$work/expected-$state.txt"
done
[[ $status -eq 0 ]] && echo "vector_menus_check: ok, the rows read over AT-SPI match the rules"
exit $status
