#!/usr/bin/env bash
# Photographs the theme gallery under a private X server (Xvfb, software OpenGL), where the
# blur and shadow effects show, on a frozen animation clock. Runs only the gallery test of
# the application test binary, with a temporary home and XDG folders.
# Usage: scripts/gallery-shot.sh OUT.png
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: $0 OUT.png" >&2
  exit 2
fi
mkdir -p "$(dirname "$1")"
out="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
tests="$root/build/tests/app_tests"
[ -x "$tests" ] || { echo "gallery-shot: $tests is not built" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"

rm -f "$out"
env HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" LIBGL_ALWAYS_SOFTWARE=1 \
  QT_QPA_PLATFORM=xcb QUILLBAY_FREEZE_TIME=2 QUILLBAY_GALLERY_SHOT="$out" \
  timeout --kill-after=10 60 \
  xvfb-run -a -s "-screen 0 1400x900x24" \
  "$tests" --gtest_filter=ThemeGallery.RendersEveryComponentAndKeepsAPicture >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; echo "gallery-shot: the gallery test failed" >&2; exit 1; }
[ -s "$out" ] || { echo "gallery-shot: no picture in $out" >&2; exit 1; }
echo "gallery-shot: $out"
