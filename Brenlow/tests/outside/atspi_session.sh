# Shared by the AT-SPI outside checks (sourced, not run): what they need on
# the machine, and one Korvi under Xvfb with a private D-Bus session, an
# AT-SPI bus and a window manager.

# Exits as skipped (0) when a tool is missing, as failed (1) without Korvi.
atspi_prerequisites() {
  local name=$1 korvi=$2 tool
  for tool in xvfb-run dbus-run-session openbox xdotool import; do
    command -v "$tool" >/dev/null || { echo "$name: skipped, $tool is missing" >&2; exit 0; }
  done
  [[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "$name: skipped, at-spi2-core is missing" >&2; exit 0; }
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "$name: skipped, pyatspi is missing" >&2; exit 0; }
  [[ -x "$korvi" ]] || { echo "$name: no Korvi at $korvi" >&2; exit 1; }
}

# Runs "$work/run.sh korvi work here" on a fresh display (KORVI_XVFB_DISPLAY
# picks its number) of `screen` (1400x1000x24 unless given) and keeps its
# screenshots in `shots` when given.
atspi_run() {
  local korvi=$1 work=$2 here=$3 shots=$4 screen=${5:-1400x1000x24}
  chmod +x "$work/run.sh"
  local display=()
  [[ -n "${KORVI_XVFB_DISPLAY:-}" ]] && display=(-n "$KORVI_XVFB_DISPLAY") || display=(-a)
  SHOTS=$shots timeout 300 dbus-run-session -- xvfb-run "${display[@]}" -s "-screen 0 $screen" \
    "$work/run.sh" "$korvi" "$work" "$here" >/dev/null 2>&1 || true
  [[ -n "$shots" ]] && cp "$work"/shot-*.png "$shots"/ 2>/dev/null
  return 0
}

# Inside run.sh: a private home, the AT-SPI bus and openbox, then Korvi on
# `file`; sets `pid` and `win` once its window is up.
atspi_start_korvi() {
  local korvi=$1 work=$2 file=$3 title
  title=$(basename "$file")
  export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_CACHE_HOME=$work/xdg/cache
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  export ASAN_OPTIONS=detect_leaks=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  openbox >/dev/null 2>&1 &
  sleep 1
  "$korvi" "$file" >"$work/korvi.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do xdotool search --name "$title" >/dev/null 2>&1 && break; sleep 0.2; done
  sleep 3
  win=$(xdotool search --name "$title" | head -1)
}
