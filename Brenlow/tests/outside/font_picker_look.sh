#!/usr/bin/env bash
# A look at the font family picker and the style pop-up under Xvfb, over a
# vector document with a selected text: closed, opened, a row hovered and
# previewed, a search, the Variable filter and the style pop-up open; a
# screenshot follows each.
#   Brenlow/tests/outside/font_picker_look.sh [path/to/font_picker_look] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
tool=${1:-$root/build/test/Brenlow/font_picker_look}
shots=${2:-.}
command -v xvfb-run >/dev/null || { echo "font_picker_look: skipped, xvfb-run is missing" >&2; exit 0; }
[[ -x "$tool" ]] || { echo "font_picker_look: no tool at $tool" >&2; exit 1; }
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" "$tool" "$(cd "$shots" && pwd)"
