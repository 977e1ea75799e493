#!/usr/bin/env bash
# A short run of the action document fuzzer over the seeds beside it.
#   raster-engine/fuzz/smoke.sh [seconds] [libFuzzer flags...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
shift $(($# < 1 ? $# : 1))
exec "$root/scripts/fuzz" raster_actions_fuzz "$seconds" "$root/raster-engine/fuzz/seeds" -- "$@"
