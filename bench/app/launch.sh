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

cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 out=$2
mkfifo "$out.fifo"
start=$EPOCHREALTIME
Wexo_DIVUZ_PERF_FRAMES=1 XDG_CONFIG_HOME=$3 XDG_DATA_HOME=$3 XDG_CACHE_HOME=$3 "$korvi" >/dev/null 2>"$out.fifo" &
pid=$!
while IFS= read -r line; do
  now=$EPOCHREALTIME
  if [[ "$line" == *"launch: first window on screen"* ]]; then
    echo "$start $now $line" >>"$out"
    break
  fi
done <"$out.fifo"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"

printf '%-4s %10s %12s %12s\n' run total_ms after_main_ms before_main_ms
for ((i = 1; i <= runs; i++)); do
  log="$work/log-$i.txt"
  : >"$log"
  mkdir -p "$work/home-$i"
  timeout 60 xvfb-run -a -s "-screen 0 1920x1080x24" "$work/run.sh" "$korvi" "$log" "$work/home-$i" || true
  if [[ ! -s "$log" ]]; then
    echo "launch: run $i showed no window" >&2
    exit 1
  fi
  read -r t0 t1 rest <"$log"
  after=$(sed -E 's/.*on screen ([0-9.]+) ms after main.*/\1/' <<<"$rest")
  awk -v a="$t0" -v b="$t1" -v m="$after" -v r="$i" \
    'BEGIN { t = (b - a) * 1000; printf "%-4s %10.1f %12.1f %12.1f\n", r, t, m, t - m }'
done
loader=$(LD_DEBUG=statistics "$korvi" --version 2>&1 >/dev/null | sed -nE 's/.*total startup time in dynamic loader: ([0-9]+) cycles.*/\1/p')
libraries=$(ldd "$korvi" | wc -l)
rss=$( { /usr/bin/time -f '%M' "$korvi" --version >/dev/null; } 2>&1 | tail -1)
echo "dynamic loader: $loader cycles for $libraries shared objects; 'Korvi --version' peak resident $rss kB"
