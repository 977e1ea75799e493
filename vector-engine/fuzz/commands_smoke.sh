#!/usr/bin/env bash
# A run of the document commands fuzzer, seeded as the SVG fuzzer is; a
# minute unless told. scripts/fuzz builds and runs it.
#   vector-engine/fuzz/commands_smoke.sh [seconds [libFuzzer options...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data="$here/../tests/data"
"$here/../../scripts/fuzz" vector_engine_commands_fuzz "${1:-60}" "$here/seeds" "$data" "$data/render" \
  -- -dict="$here/svg.dict" -max_len=16384 "${@:2}"
