#!/usr/bin/env bash
# Time from starting Korvi with a 6000 x 4000 JPEG to its first frame on
# screen, split into decode, composite and blit, with Korvi's peak resident
# memory and the processor time its settled window takes over 2 s
# while idle. `vips copy` decoding the same JPEG runs beside it as the peer.
# Runs the release build under Xvfb and reads Korvi's performance log.
# With KORVI_BEFORE naming another build of Korvi, each run starts that one
# too, just before, and medians of both are printed against vips at the end.
#   bench/app/first_frame.sh [runs]    (default 3 runs)
set -euo pipefail

runs=${1:-3}
source "$(dirname "$0")/korvi_session.sh" first_frame convert vips

photo="$work/photo-6000x4000.jpg"
# Photographic-looking content: a plasma field scaled up, saved at quality 90.
convert -size 1500x1000 -seed 7 plasma:tomato-steelblue -resize 6000x4000! -quality 90 "$photo"

# One run inside the X server: start Korvi, stamp each log line as it
# arrives, stop at the first blit of the document's frame.
cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
korvi=$1 photo=$2 out=$3
mkfifo "$out.fifo"
mkdir -p "$out.home"
start=$EPOCHREALTIME
Wexo_DIVUZ_PERF=1 Wexo_DIVUZ_PERF_FRAMES=1 XDG_CONFIG_HOME="$out.home" XDG_DATA_HOME="$out.home" XDG_CACHE_HOME="$out.home" \
  "$korvi" "$photo" >/dev/null 2>"$out.fifo" &
pid=$!
# One reader holds the log from start to end: a gap between two readers
# would kill Korvi with SIGPIPE on its next log line.
exec 3<"$out.fifo"
bound=0 framed=0
status() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status"; }
while IFS= read -r line; do
  now=$EPOCHREALTIME
  case "$line" in
    *"open: Document.read TOTAL"*) bound=1; echo "OPEN_RSS $(status VmRSS)" >>"$out" ;;
    *"FRAME "*"divuz"*) [[ $bound == 1 ]] && framed=1 ;;
  esac
  echo "$now $line" >>"$out"
  if [[ $framed == 1 && "$line" == *"BLIT "* ]]; then
    echo "$start $now FIRST" >>"$out"
    echo "FRAME_RSS $(status VmRSS) $(status VmHWM)" >>"$out"
    break
  fi
done <&3
# Keep draining the log so the program never blocks on it.
cat <&3 >/dev/null &
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
sleep 2  # the window settles and the boot window ends
before=$(ticks)
sleep 2
after=$(ticks)
echo "IDLE $(( (after - before) * 1000 / $(getconf CLK_TCK) ))" >>"$out"
echo "PEAK $(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")" >>"$out"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run.sh"

field() {  # field <log> <pattern> <word before "ms"> : first value after the pattern
  grep -m1 -- "$2" "$1" | sed -E "s/.*$3 ([0-9.]+) ms.*/\1/"
}

builds=(after)
[[ -n "${KORVI_BEFORE:-}" ]] && builds=(before after)
printf '%-4s %-6s %10s %10s %10s %10s %10s %10s %10s %10s %10s %10s %12s %12s\n' run build total_ms decode_ms adopt_ms \
  composite_ms blit_ms open_mb frame_mb frame_pk_mb peak_mb idle_ms vips_ms vips_peak_mb
for ((i = 1; i <= runs; i++)); do
 for build in "${builds[@]}"; do
  log="$work/log-$i-$build.txt"
  : >"$log"
  program=$korvi
  [[ $build == before ]] && program=$KORVI_BEFORE
  timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" "$work/run.sh" "$program" "$photo" "$log" || true
  first=$(grep ' FIRST$' "$log" || true)
  if [[ -z "$first" ]]; then
    echo "first_frame: run $i ($build) showed no frame; log:" >&2
    cat "$log" >&2
    exit 1
  fi
  read -r t0 t1 _ <<<"$first"
  total=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  decode=$(field "$log" "decode_bytes" "decode_bytes")
  adopt=$(field "$log" "open: adoptDocument" "pass\\)")
  composite=$(grep -- "FRAME .*divuz" "$log" | head -1 | sed -E 's/.*doc ([0-9.]+) .*/\1/')
  blit=$(grep -- "BLIT " "$log" | tail -1 | sed -E 's/.*BLIT ([0-9.]+) ms.*/\1/')
  peak=$(awk '$1 == "PEAK" { printf "%.0f", $2 / 1024 }' "$log")
  open_mb=$(awk '$1 == "OPEN_RSS" { printf "%.0f", $2 / 1024 }' "$log")
  frame_mb=$(awk '$1 == "FRAME_RSS" { printf "%.0f", $2 / 1024 }' "$log")
  frame_peak=$(awk '$1 == "FRAME_RSS" { printf "%.0f", $3 / 1024 }' "$log")
  idle=$(awk '$1 == "IDLE" { print $2 }' "$log")
  if [[ $build == after ]]; then
    # The peer: libvips decoding the same file to its own format, same run.
    read -r vips_s vips_kb < <(/usr/bin/time -f '%e %M' vips copy "$photo" "$work/copy.v" 2>&1 >/dev/null | tail -1)
    vips_ms=$(awk -v s="$vips_s" 'BEGIN { printf "%.0f", s * 1000 }')
    vips_mb=$(awk -v k="$vips_kb" 'BEGIN { printf "%.0f", k / 1024 }')
    echo "$vips_ms" >>"$work/totals-vips"
  else
    vips_ms=- vips_mb=-
  fi
  echo "$total" >>"$work/totals-$build"
  printf '%-4s %-6s %10s %10s %10s %10s %10s %10s %10s %10s %10s %10s %12s %12s\n' "$i" "$build" "$total" "$decode" \
    "$adopt" "$composite" "$blit" "$open_mb" "$frame_mb" "$frame_peak" "$peak" "$idle" "$vips_ms" "$vips_mb"
 done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
vips_median=$(median "$work/totals-vips")
for build in "${builds[@]}"; do
  m=$(median "$work/totals-$build")
  echo "median total ($build): $m ms = $(awk -v a="$m" -v b="$vips_median" 'BEGIN { printf "%.2f", a / b }')x vips copy ($vips_median ms)"
done
echo "total: process start to the first blit of the document frame; decode: the image decoder;"
echo "adopt: validation, history reset and canvas binding; composite: the first frame's document"
echo "drawing (flatten + scale to the window); blit: the widget's paint of that frame; open, frame:"
echo "Korvi's resident memory once the document is read and at the first frame; frame_pk: its peak up to"
echo "the first frame; peak: its peak 4 s later; idle: Korvi's processor time over 2 s, from 2 s after the first frame; vips: vips copy"
echo "of the same JPEG (wall time, peak resident memory)."
