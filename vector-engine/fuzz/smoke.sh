#!/usr/bin/env bash
# A run of the SVG fuzzer (read, scene, draw at 256 x 256, also with the
# style sheets flattened), seeded with the
# seeds here and the reader's and renderer's test documents; a minute unless
# told. scripts/fuzz builds and runs it.
#   vector-engine/fuzz/smoke.sh [seconds [libFuzzer options...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data="$here/../tests/data"
"$here/../../scripts/fuzz" vector_engine_fuzz "${1:-60}" "$here/seeds" "$data" "$data/render" "$data/conformance" \
  -- -dict="$here/svg.dict" -max_len=16384 "${@:2}"
