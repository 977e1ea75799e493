#!/usr/bin/env bash
# The Tools palette under Xvfb: a raster window's column in the light and the
# dark scheme with the Paintbrush group's flyout open, and a vector window's
# column (no Quick Mask, the raster-only cells disabled); a screenshot of each.
#   Brenlow/tests/outside/tools_palette_look.sh [path/to/tools_palette_look] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
tool=${1:-$root/build/test/Brenlow/tools_palette_look}
shots=${2:-.}
command -v xvfb-run >/dev/null || { echo "tools_palette_look: skipped, xvfb-run is missing" >&2; exit 0; }
[[ -x "$tool" ]] || { echo "tools_palette_look: no tool at $tool" >&2; exit 1; }
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache ASAN_OPTIONS=detect_leaks=0 \
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 800x600x24" "$tool" "$(cd "$shots" && pwd)"
