#!/usr/bin/env bash
# A new user's launch to the first window on screen: Korvi's welcome window
# against GIMP's first window (`gimp -n`), same X server, fresh home folders
# each run; the peak resident memory of each process beside its time.
#   bench/app/welcome_launch.sh [runs]    (default 3 runs)
set -euo pipefail

runs=${1:-3}
source "$(dirname "$0")/korvi_session.sh" welcome_launch xdotool gimp Xvfb

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# <home> <window name> <program...>: milliseconds until a visible window of
# that name is mapped, then the peak resident memory in kB.
home=$1 name=$2
shift 2
mkdir -p "$home"
start=$EPOCHREALTIME
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  /usr/bin/time -f '%M' -o "$home/rss" "$@" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
  kill -0 "$pid" 2>/dev/null || { echo "fail 0"; exit 0; }
  sleep 0.01
done
now=$EPOCHREALTIME
pkill -P "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
awk -v a="$start" -v b="$now" -v m="$(tail -1 "$home/rss")" 'BEGIN { printf "%.0f %s\n", (b - a) * 1000, m }'
INSIDE
chmod +x "$work/inside.sh"

printf '%-4s %14s %12s %14s %12s\n' run korvi_ms korvi_kB gimp_ms gimp_kB
for ((i = 1; i <= runs; i++)); do
  read -r k_ms k_kb < <("$root/testing/xvfb-exec" "$work/inside.sh" "$work/korvi-$i" "Welcome to Korvi" "$korvi")
  read -r g_ms g_kb < <("$root/testing/xvfb-exec" "$work/inside.sh" "$work/gimp-$i" "GNU Image Manipulation Program" gimp -n)
  printf '%-4s %14s %12s %14s %12s\n' "$i" "$k_ms" "$k_kb" "$g_ms" "$g_kb"
done
