#!/usr/bin/env bash
# What `cmake --install` puts in place: both programs, the desktop entry naming the icon,
# the icon theme's sizes and the AppStream metainfo; the entry and the metainfo pass their
# validators (appstreamcli offline, when it is installed).
# Usage: install_test.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr
for program in quillbay quillbay-cli; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is not installed"
done
entry=$root/share/applications/quillbay.desktop
[ -f "$entry" ] || fail "no desktop entry"
grep -qx 'Icon=quillbay' "$entry" || fail "the desktop entry names no icon"
for size in 16 32 48 64 128 256 512; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/quillbay.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
done
metainfo=$root/share/metainfo/app.quillbay.quillbay.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo"

# desktop-file-validate prints errors, warnings and hints alike; it must print nothing.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$metainfo" >/dev/null ||
    fail "appstreamcli: $(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)"
fi
echo "install test passed"
