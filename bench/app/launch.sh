#!/usr/bin/env bash
# An empty launch of Korvi to its start window, split at main: the time
# after main comes from Korvi's performance log, the time before it (the
# dynamic loader and static constructors) is the rest of the time from
# starting the process to that log line. Also the loader's own count of its
# time and the resident memory of "Korvi --version". Runs the release build
# under Xvfb.
#   bench/app/launch.sh [runs]    (default 5 runs)
set -euo pipefail

runs=${1:-5}
source "$(dirname "$0")/korvi_session.sh" launch

printf '%-4s %10s %12s %12s\n' run total_ms after_main_ms before_main_ms
for ((i = 1; i <= runs; i++)); do
  log="$work/log-$i.txt"
  run_korvi_until "$log" 60 "*launch: first window on screen*" --
  first=$(grep ' FIRST$' "$log" || true)
  if [[ -z "$first" ]]; then
    echo "launch: run $i showed no window" >&2
    exit 1
  fi
  read -r t0 t1 _ <<<"$first"
  after=$(grep -m1 "launch: first window on screen" "$log" | sed -E 's/.*on screen ([0-9.]+) ms after main.*/\1/')
  awk -v a="$t0" -v b="$t1" -v m="$after" -v r="$i" \
    'BEGIN { t = (b - a) * 1000; printf "%-4s %10.1f %12.1f %12.1f\n", r, t, m, t - m }'
done
loader=$(LD_DEBUG=statistics "$korvi" --version 2>&1 >/dev/null | sed -nE 's/.*total startup time in dynamic loader: ([0-9]+) cycles.*/\1/p')
libraries=$(ldd "$korvi" | wc -l)
rss=$( { /usr/bin/time -f '%M' "$korvi" --version >/dev/null; } 2>&1 | tail -1)
echo "dynamic loader: $loader cycles for $libraries shared objects; 'Korvi --version' peak resident $rss kB"
