#!/usr/bin/env bash
# A look at the Arbitrary Map, Histogram and Color Table dialogs under Xvfb,
# each opened by its command over a photo, captured from outside with
# ImageMagick's import.
#   Brenlow/tests/outside/map_histogram_table_look.sh <output folder> [look program]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${1:?output folder}
look=${2:-$root/build/test/Brenlow/map_histogram_table_look}
for tool in xvfb-run import; do
  command -v "$tool" >/dev/null || { echo "map_histogram_table_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x "$look" ]] || { echo "map_histogram_table_look: no program at $look" >&2; exit 1; }
image="$root/Brenlow/data/resourcex/sample/Sample Mountains.jpg"
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for which in map histogram table; do
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
    xvfb-run -a -s "-screen 0 1600x1000x24" \
    bash -c '"$1" "$4" "$3" >"$2/ready" 2>"$2/err" & pid=$!
      for _ in $(seq 100); do grep -q READY "$2/ready" && break; sleep 0.1; done
      import -window root "$2/shot.png"; kill $pid' _ "$look" "$work" "$image" "$which"
  mv "$work/shot.png" "$out/$which.png"
  echo "$out/$which.png"
done
