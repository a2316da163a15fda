#!/usr/bin/env bash
# The outside capturer of the screenshot harness: serves the request files in FOLDER until
# process PID has ended. A request "<name>.req" holds the number of one X window; the
# window is photographed into "<name>.png" with ImageMagick's import and the request is
# deleted. A request that is not digits only, or whose window cannot be photographed, is
# left in place (the harness then falls back or goes on) and reported once.
# Usage: scripts/shot-server.sh FOLDER PID
set -uo pipefail

if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 FOLDER PID" >&2
  exit 2
fi
folder=$(cd "$1" && pwd) || exit 2
pid=$2

declare -A refused=()
while kill -0 "$pid" 2>/dev/null; do
  for request in "$folder"/*.req; do
    [ -f "$request" ] || continue
    name=$(basename "$request" .req)
    id=$(cat -- "$request" 2>/dev/null) || continue
    [ -z "${refused[$name:$id]:-}" ] || continue
    if ! [[ "$id" =~ ^[0-9]+$ ]]; then
      echo "shot-server: $name: not a window number, left alone" >&2
      refused[$name:$id]=1
      continue
    fi
    # The "png:" prefix pins the format: nothing in the name can pick another coder.
    if import -window "$id" "png:$folder/$name.png" 2>/dev/null; then
      rm -f -- "$request"
    else
      echo "shot-server: $name: window $id could not be photographed" >&2
      refused[$name:$id]=1
    fi
  done
  sleep 0.1
done
