#!/bin/sh
# Compares the renderer's conformance fixtures (filters and meshes included)
# with rsvg-convert and Inkscape; rsvg-convert draws no meshes.
# Usage: compare_renderers.sh path/to/vector_engine_render_tests
# For each fixture prints the pixels whose channels differ by more than 12.5 %
# and the mean absolute difference, against each reference renderer.
set -eu
tests=${1:?usage: compare_renderers.sh path/to/vector_engine_render_tests}
for tool in inkscape compare identify; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
data=$(cd "$(dirname "$0")/../../vector-engine/tests/data/render" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
KORVI_KEEP_RENDERS=$out "$tests" --gtest_filter='RenderConformance.*:MeshGradients.fixtures_*' > /dev/null
printf '%-18s %22s %22s\n' fixture "rsvg far / mean" "inkscape far / mean"
for ours in "$out"/*_korvi.png; do
  name=$(basename "$ours" _korvi.png)
  width=$(identify -format %w "$ours")
  inkscape --export-type=png --export-width="$width" --export-filename="$out/${name}_ink.png" \
    "$data/$name.svg" > /dev/null 2>&1
  row=$name
  for ref in rsvg ink; do
    if [ ! -f "$out/${name}_$ref.png" ]; then
      row="$row -"
      continue
    fi
    far=$(compare -metric AE -fuzz 12.5% "$ours" "$out/${name}_$ref.png" null: 2>&1 || true)
    mean=$(compare -metric MAE "$ours" "$out/${name}_$ref.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
    row="$row $far/$mean"
  done
  printf '%-18s %22s %22s\n' $row
done
