# Sourced by the scripts that time Korvi under Xvfb: sets `root`, `korvi`
# (the release build, or $KORVI) and a private `work` folder removed on exit,
# after checking that the given tools are installed, and defines
# `run_korvi_until` (its helper is "$work/run_until.sh").
#   source korvi_session.sh <script name> <tools...>

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
korvi="${KORVI:-$root/build/release/Brenlow/Korvi}"

if [[ ! -x "$korvi" ]]; then
  (cd "$root" && make build-release >/dev/null)
fi
for tool in xvfb-run "${@:2}"; do
  command -v "$tool" >/dev/null || { echo "$1: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run inside the X server: starts Korvi with the performance log on and
# the arguments, stamps each log line with the time it arrived into the log
# file, and stops once lines matching each pattern (a bash pattern) have come
# in order, with "<start> <now> FIRST" as the last line.
cat >"$work/run_until.sh" <<'RUN'
#!/usr/bin/env bash
out=$1 count=$2
shift 2
patterns=("${@:1:count}")
shift "$count"
mkfifo "$out.fifo"
start=$EPOCHREALTIME
Wexo_DIVUZ_PERF=1 Wexo_DIVUZ_PERF_FRAMES=1 XDG_CONFIG_HOME="$out.home" XDG_DATA_HOME="$out.home" XDG_CACHE_HOME="$out.home" \
  "$@" >/dev/null 2>"$out.fifo" &
pid=$!
matched=0
while IFS= read -r line; do
  now=$EPOCHREALTIME
  echo "$now $line" >>"$out"
  if [[ "$line" == ${patterns[matched]} ]] && ((++matched == count)); then
    echo "$start $now FIRST" >>"$out"
    break
  fi
done <"$out.fifo"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
RUN
chmod +x "$work/run_until.sh"

# run_korvi_until <log file> <timeout s> <patterns...> -- <Korvi's arguments...>
run_korvi_until() {
  local log=$1 limit=$2
  shift 2
  local patterns=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do
    patterns+=("$1")
    shift
  done
  shift
  : >"$log"
  mkdir -p "$log.home"
  timeout "$limit" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$work/run_until.sh" "$log" "${#patterns[@]}" "${patterns[@]}" "$korvi" "$@" || true
}
