#!/usr/bin/env bash
# Photographs the application headless: runs build/bin/quillbay with the screenshot harness
# under a private X server (Xvfb, no window manager), a temporary home and XDG folders, and
# the shot server beside it, then exports the art (pip sheet and icon) the same way. Fails
# when the application failed or timed out, when a shot was missed ("missed.txt"), when a
# picture is missing or is one flat colour, or when the user's real data or settings folder
# changed during the run, or when a photographed window, frame included, does not lie inside
# its screen's available area. Beside each picture "<shot>.txt" lists the texts it shows (for
# scripts/check-linux-words.py) and "<shot>.frame" the window's frame and the screen's area.
# Pictures, their texts and frames, requests and missed.txt left in OUT by an earlier run are
# removed first. Ends with the theme gallery (scripts/gallery-shot.sh) in
# OUT/gallery.png.
#   APP_SHOTS_HOME    a fixture home folder for the run instead of an empty one
#   APP_SHOTS_APP     the application to run instead of build/bin/quillbay
#   --scale N         runs at QT_SCALE_FACTOR=N on a screen N times as large
#   --screen WxH      the screen's size in pixels (default 1400x900, times the scale)
#   --accessibility   runs with reduce motion, reduce transparency and increase contrast
# Every other switch goes to the application (--min-size, --demo, …).
# Usage: scripts/app-shots.sh OUT [--scale N] [--screen WxH] [--accessibility] [switches...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 OUT [--scale N] [--screen WxH] [--accessibility] [switches...]" >&2
  exit 2
fi
mkdir -p "$1"
out=$(cd "$1" && pwd)
shift
app=${APP_SHOTS_APP:-$root/build/bin/quillbay}
[ -x "$app" ] || { echo "app-shots: $app is not built" >&2; exit 1; }
limit=${APP_SHOTS_TIMEOUT:-180}

scale=1
screen_size=
settings=()
switches=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale)
      [[ "${2:-}" =~ ^[1-4]$ ]] || { echo "app-shots: --scale takes 1 to 4" >&2; exit 2; }
      scale=$2
      shift 2
      ;;
    --screen)
      [[ "${2:-}" =~ ^[0-9]+x[0-9]+$ ]] || { echo "app-shots: --screen takes WxH" >&2; exit 2; }
      screen_size=$2
      shift 2
      ;;
    --accessibility)
      settings+=(QUILLBAY_REDUCE_MOTION=1 QUILLBAY_REDUCE_TRANSPARENCY=1 QUILLBAY_INCREASE_CONTRAST=1)
      shift
      ;;
    *)
      switches+=("$1")
      shift
      ;;
  esac
done
[ "$scale" = 1 ] || settings+=(QT_SCALE_FACTOR="$scale")
screen="${screen_size:-$((1400 * scale))x$((900 * scale))}x24"

# What the user's own data and settings folders and autostart entries hold now: names, sizes,
# times and modes.
fingerprint() {
  local folder
  for folder in "${XDG_DATA_HOME:-$HOME/.local/share}/Quillbay" \
    "${XDG_CONFIG_HOME:-$HOME/.config}/Quillbay" "${XDG_CONFIG_HOME:-$HOME/.config}/autostart"; do
    echo "== $folder"
    if [ -e "$folder" ]; then
      find "$folder" -printf '%P %s %T@ %m\n' 2>/dev/null | LC_ALL=C sort
    fi
  done | sha256sum
}
before=$(fingerprint)

rm -f "$out"/*.png "$out"/*.txt "$out"/*.req "$out"/*.frame "$out/missed.txt"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"
home=${APP_SHOTS_HOME:-$scratch/home}
[ -d "$home" ] || { echo "app-shots: $home is not a folder" >&2; exit 2; }
sandbox=(HOME="$(cd "$home" && pwd)" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" LIBGL_ALWAYS_SOFTWARE=1)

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

# "--welcome" has the run photograph the first-run welcome before anything else.
status=0
env -u QT_QPA_PLATFORM "${sandbox[@]}" "${settings[@]}" \
  timeout --kill-after=10 "$limit" \
  xvfb-run -a -s "-screen 0 $screen" \
  bash "$scratch/inner.sh" "$root" "$app" "$out" --welcome "${switches[@]}" ||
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

# The stop test takes no pictures: its four lines are the result.
for switch in "${switches[@]}"; do
  if [ "$switch" = --stop-test ]; then
    lines=$(awk 'END { print NR }' "$out/stoptest.txt" 2>/dev/null || echo 0)
    [ "$lines" = 4 ] || { echo "app-shots: stoptest.txt does not hold four lines" >&2; exit 1; }
    echo "app-shots: stop test in $out/stoptest.txt"
    exit 0
  fi
done

# The art export: the same sandbox, off screen.
env "${sandbox[@]}" "${settings[@]}" QT_QPA_PLATFORM=offscreen timeout 60 \
  "$app" --render-art "$scratch/art" >/dev/null 2>&1 ||
  { echo "app-shots: the art export failed" >&2; exit 1; }
cp "$scratch/art/pip-sheet.png" "$out/art-pip-sheet.png" 2>/dev/null || true
cp "$scratch/art/icon-512.png" "$out/art-icon.png" 2>/dev/null || true

# The page tour photographs the pages in the order of the application's page list.
mapfile -t pages < <(sed -n '/pageNames{/,/};/p' "$root/Quillbay/model/page.cpp" |
  grep -o '"[a-z]*"' | tr -d '"')
[ ${#pages[@]} -gt 0 ] || { echo "app-shots: no page list in Quillbay/model/page.cpp" >&2; exit 1; }
shots=(0w-welcome 0-home)
scanned=1
film=0
for switch in "${switches[@]}"; do
  [ "$switch" = --no-scan ] && scanned=0
  [ "$switch" = --island-film ] && film=1
done
[ "$scanned" = 1 ] && shots+=(1-scanning 1b-island)
for i in "${!pages[@]}"; do shots+=("$((i + 2))-${pages[$i]}"); done
shots+=(9c-island-resting)
[ "$film" = 1 ] && for i in 0 1 2 3 4 5 6 7 8 9; do shots+=("ix0$i"); done
shots+=(9b-menubar 12-settings art-pip-sheet art-icon)
missing=()
for shot in "${shots[@]}"; do
  [ -s "$out/$shot.png" ] || missing+=("$shot")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "app-shots: no picture for: ${missing[*]}" >&2
  exit 1
fi
"$root/scripts/gallery-shot.sh" "$out/gallery.png"

# Every photographed window, frame included, lies inside its screen's available area: the
# harness wrote "<shot>.frame" with the window's frame and the area, a line each.
beyond=()
for frame in "$out"/*.frame; do
  [ -f "$frame" ] || continue
  if ! awk 'NR == 1 { x = $1; y = $2; w = $3; h = $4 }
            NR == 2 { exit !(x >= $1 && y >= $2 && x + w <= $1 + $3 && y + h <= $2 + $4) }' "$frame"; then
    beyond+=("$(basename "$frame" .frame) ($(tr '\n' ' ' <"$frame"))")
  fi
done
if [ ${#beyond[@]} -ne 0 ]; then
  echo "app-shots: windows beyond the screen (frame, then available area):" >&2
  printf '  %s\n' "${beyond[@]}" >&2
  exit 1
fi

# A picture of one flat colour shows nothing: a window that never drew, a blank capture.
flat=()
for picture in "$out"/*.png; do
  spread=$(convert "$picture" -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s < 0.002) }' && flat+=("$(basename "$picture")")
done
if [ ${#flat[@]} -ne 0 ]; then
  echo "app-shots: one flat colour: ${flat[*]}" >&2
  exit 1
fi

if [ "$(fingerprint)" != "$before" ]; then
  echo "app-shots: the run changed the real data or settings folder" >&2
  exit 1
fi
echo "app-shots: pictures in $out"
