#!/usr/bin/env bash
# A run of the text editor fuzzer, seeded with the text seeds here and the
# SVG fuzzer's seeds; a minute unless told. scripts/fuzz builds and runs it.
#   vector-engine/fuzz/text_smoke.sh [seconds [libFuzzer options...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/fuzz" text_editor_fuzz "${1:-60}" "$here/text_seeds" "$here/seeds" \
  -- -dict="$here/svg.dict" -max_len=16384 "${@:2}"
