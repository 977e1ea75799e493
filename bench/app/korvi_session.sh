# Sourced by the scripts that time Korvi under Xvfb: sets `root`, `korvi`
# (the release build, or $KORVI) and a private `work` folder removed on exit,
# after checking that the given tools are installed.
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
