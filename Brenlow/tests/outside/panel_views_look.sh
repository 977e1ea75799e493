#!/usr/bin/env bash
# A look at the self-drawn panels under Xvfb, as a user's screen shows them:
# the gallery window (layers, channels and actions lists, a tab bar of four
# documents, the curve grid) with images of other programs, in the light and
# the dark palette, captured from outside with ImageMagick's import.
#   Brenlow/tests/outside/panel_views_look.sh <output folder> [gallery program]
set -euo pipefail

root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${1:?output folder}
gallery=${2:-$root/build/test/Brenlow/panel_views_gallery}
for tool in xvfb-run import; do
  command -v "$tool" >/dev/null || { echo "panel_views_look: skipped, $tool is missing" >&2; exit 0; }
done
[[ -x "$gallery" ]] || { echo "panel_views_look: no gallery at $gallery" >&2; exit 1; }
mkdir -p "$out"

images=()
for f in /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg /usr/share/darktable/style/image-1.jpg \
  /usr/share/gimp/2.0/scripts/images/texture.jpg /usr/share/inkscape/pixmaps/ticotico.jpg \
  /usr/share/icons/Adwaita/512x512/mimetypes/image-x-generic.png; do
  [[ -f "$f" ]] && images+=("$f")
done
((${#images[@]})) || { echo "panel_views_look: skipped, no installed images" >&2; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for mode in light dark; do
  flag=()
  [[ $mode == dark ]] && flag=(--dark)
  # One X server per look; the window stays up until the capture is taken.
  XDG_DATA_HOME="$work/$mode" XDG_CACHE_HOME="$work/$mode/cache" xvfb-run -a -s "-screen 0 1280x520x24" \
    bash -c '"$1" "${@:3}" >"$2/ready" 2>"$2/err" & pid=$!
      for _ in $(seq 100); do grep -q READY "$2/ready" && break; sleep 0.1; done
      import -window root "$2/shot.png"; kill $pid' _ "$gallery" "$work" "${flag[@]}" "${images[@]}"
  mv "$work/shot.png" "$out/panels-$mode.png"
  echo "$out/panels-$mode.png"
done
