#!/usr/bin/env bash
# A run of the selected-object reader's fuzzer, seeded with the descriptions
# here; a minute unless told. scripts/fuzz builds and runs it.
#   Brenlow/models/fuzz/smoke.sh [seconds [libFuzzer options...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../../scripts/fuzz" brenlow_models_fuzz "${1:-60}" "$here/seeds" \
  -- -dict="$here/selection.dict" -max_len=8192 "${@:2}"
