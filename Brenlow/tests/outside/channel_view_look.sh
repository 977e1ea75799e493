#!/usr/bin/env bash
# A look at the channel views under Xvfb: a photo of another program as the
# composite, the red channel alone and a saved selection shown as an alpha
# channel, captured from outside with ImageMagick's import.
#   Brenlow/tests/outside/channel_view_look.sh <output folder> [look program]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${1:?output folder}
look=${2:-$root/build/test/Brenlow/channel_view_look}
for tool in xvfb-run import; do
  command -v "$tool" >/dev/null || { echo "channel_view_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x "$look" ]] || { echo "channel_view_look: no program at $look" >&2; exit 1; }
image=
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/share/darktable/style/image-1.jpg \
  /usr/share/gimp/2.0/scripts/images/texture.jpg; do
  [[ -f "$f" ]] && { image=$f; break; }
done
[[ -n "$image" ]] || { echo "channel_view_look: skipped, no installed photo" >&2; exit 0; }
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  xvfb-run -a -s "-screen 0 1300x480x24" \
  bash -c '"$1" "$3" >"$2/ready" 2>"$2/err" & pid=$!
    for _ in $(seq 100); do grep -q READY "$2/ready" && break; sleep 0.1; done
    import -window root "$2/shot.png"; kill $pid' _ "$look" "$work" "$image"
mv "$work/shot.png" "$out/channel-views.png"
echo "$out/channel-views.png"
