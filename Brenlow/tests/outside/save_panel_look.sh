#!/usr/bin/env bash
# A look at the raster save panel under Xvfb: the panel of a photo another
# program wrote, with JPEG and then TIFF chosen in its option view, the TIFF
# Options dialog, the loss warning of a JPEG save and a Quick Save toast; a
# screenshot follows each.
#   Brenlow/tests/outside/save_panel_look.sh [path/to/save_panel_look] [folder for the screenshots]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
tool=${1:-$root/build/test/Brenlow/save_panel_look}
shots=${2:-.}
command -v xvfb-run >/dev/null || { echo "save_panel_look: skipped, xvfb-run is missing" >&2; exit 0; }
[[ -x "$tool" ]] || { echo "save_panel_look: no tool at $tool" >&2; exit 1; }
photo=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/lib/python3/dist-packages/skimage/data/rocket.jpg; do
  [[ -f "$f" ]] && { photo=$f; break; }
done
[[ -n "$photo" ]] || { echo "save_panel_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$shots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$photo" "$work/"
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" "$work/$(basename "$photo")" "$(cd "$shots" && pwd)"
