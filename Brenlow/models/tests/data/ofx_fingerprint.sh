#!/bin/bash
# Rebuilds the OpenFX plug-in folder fingerprint from outside: stat's own size
# and modification time of each bundle and of each executable-folder entry.
set -u
shopt -s nullglob dotglob
export LC_ALL=C
printf 'format 1'
for folder in "$@"; do
  if [ ! -d "$folder" ]; then printf '\n%s|absent' "$folder"; continue; fi
  printf '\n%s|dir' "$folder"
  for bundle in "$folder"/*.bundle; do
    printf '\n  %s|%s' "${bundle##*/}" "$(stat -c '%s|%Y' "$bundle" 2>/dev/null || echo '?')"
    [ -d "$bundle/Contents/Linux-x86-64" ] || continue
    for entry in "$bundle/Contents/Linux-x86-64"/*; do
      printf '\n    %s|%s' "${entry##*/}" "$(stat -c '%s|%Y' "$entry" 2>/dev/null || echo '?')"
    done
  done
done
