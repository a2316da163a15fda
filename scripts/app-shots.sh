#!/usr/bin/env bash
# Photographs the application headless: runs build/bin/quillbay with the screenshot harness
# under a private X server (Xvfb, no window manager), a temporary home and XDG folders, and
# the shot server beside it. Fails when the application failed or timed out, when a shot
# was missed ("missed.txt") or when a page picture is missing. Pictures, requests and
# missed.txt left in OUT by an earlier run are removed first. Ends with the theme gallery
# (scripts/gallery-shot.sh) in OUT/gallery.png.
# Usage: scripts/app-shots.sh OUT [--min-size] [--demo] [more application switches]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 OUT [--min-size] [--demo] [switches...]" >&2
  exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
shift
app="$root/build/bin/quillbay"
[ -x "$app" ] || { echo "app-shots: $app is not built" >&2; exit 1; }
limit=${APP_SHOTS_TIMEOUT:-180}

rm -f "$out"/*.png "$out"/*.req "$out/missed.txt"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"

cat >"$scratch/inner.sh" <<'INNER'
#!/usr/bin/env bash
# Inside the X server: the application and, beside it, the shot server.
root=$1 app=$2 out=$3
shift 3
"$app" --snapshots "$out" "$@" &
app_pid=$!
"$root/scripts/shot-server.sh" "$out" "$app_pid" &
server_pid=$!
wait "$app_pid"
status=$?
wait "$server_pid"
exit $status
INNER

status=0
env -u QT_QPA_PLATFORM HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" \
  XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  XDG_RUNTIME_DIR="$scratch/run" LIBGL_ALWAYS_SOFTWARE=1 \
  timeout --kill-after=10 "$limit" \
  xvfb-run -a -s "-screen 0 1400x900x24" bash "$scratch/inner.sh" "$root" "$app" "$out" "$@" ||
  status=$?

if [ "$status" -ne 0 ]; then
  echo "app-shots: the application failed or timed out (exit $status)" >&2
  exit 1
fi
if [ -e "$out/missed.txt" ]; then
  echo "app-shots: shots were missed:" >&2
  cat "$out/missed.txt" >&2
  exit 1
fi
# The page tour photographs the pages in the order of the application's page list.
mapfile -t pages < <(sed -n '/pageNames{/,/};/p' "$root/Quillbay/model/page.cpp" |
  grep -o '"[a-z]*"' | tr -d '"')
[ ${#pages[@]} -gt 0 ] || { echo "app-shots: no page list in Quillbay/model/page.cpp" >&2; exit 1; }
shots=(0-home)
for i in "${!pages[@]}"; do shots+=("$((i + 2))-${pages[$i]}"); done
missing=()
for shot in "${shots[@]}"; do
  [ -s "$out/$shot.png" ] || missing+=("$shot")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "app-shots: no picture for: ${missing[*]}" >&2
  exit 1
fi
"$root/scripts/gallery-shot.sh" "$out/gallery.png"
echo "app-shots: pictures in $out"
