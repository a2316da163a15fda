#!/usr/bin/env bash
# The harness's stop test end to end: scripts/app-shots.sh OUT --stop-test under Xvfb on a
# generated fixture home (package caches, a project with its build output, a few thousand
# small files), slowed through QUILLBAY_SLOW_HOME_SECONDS so that the scan is still running
# when the test stops it and its finished results arrive afterwards. Checks stoptest.txt:
# four lines and no final line feed, the scan busy before the stop and idle after it,
# nothing landed in the 12 s after the stop, and the rescan finding the caches.
# Usage: stop_scan_test.sh SOURCE_DIR path/to/quillbay
set -euo pipefail
root=$(realpath "$1")
app=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -e "$work/out/stoptest.txt" ] && { echo "--- stoptest.txt" >&2; cat "$work/out/stoptest.txt" >&2; echo >&2; }
  exit 1
}

# Writes COUNT files of SIZE bytes into FOLDER.
files() {
  local folder=$1 count=$2 size=$3 i
  mkdir -p "$folder"
  for ((i = 0; i < count; i++)); do head -c "$size" /dev/zero >"$folder/f$i"; done
}

home=$work/home
files "$home/.npm/_cacache/content-v2/sha512/ab" 24 65536
files "$home/.npm/_cacache/index-v5/cd" 12 4096
files "$home/.cache/pip/http/a/b" 16 65536
mkdir -p "$home/code/web"
echo '{"name": "web"}' >"$home/code/web/package.json"
files "$home/code/web/node_modules/left-pad" 40 32768
touch -d '60 days ago' "$home/code/web/package.json"
# Bulk for the home measurement: many small files in nested folders.
for dir in a b c d e f g h; do
  mkdir -p "$home/Documents/notes/$dir"
  (cd "$home/Documents/notes/$dir" && seq -f 'n%g.txt' 1 500 | xargs touch)
done

start=$(date +%s)
QUILLBAY_SLOW_HOME_SECONDS=8 APP_SHOTS_HOME=$home APP_SHOTS_APP=$app APP_SHOTS_TIMEOUT=90 \
  "$root/scripts/app-shots.sh" "$work/out" --stop-test || fail "app-shots.sh --stop-test failed"
echo "stop test ran in $(($(date +%s) - start)) s"

result=$work/out/stoptest.txt
[ -s "$result" ] || fail "no stoptest.txt"
[ "$(wc -l <"$result")" -eq 3 ] || fail "not four lines joined by three line feeds"
[ "$(tail -c 1 "$result" | wc -l)" -eq 0 ] || fail "a line feed after the last line"
mapfile -t lines <"$result"
cat "$result"
echo

[ "${lines[0]}" = "before stop: busy=true" ] || fail "line 1: the scan was not running at the stop"
[[ "${lines[1]}" =~ ^after\ stop:\ busy=false\ island=(resting|hidden)$ ]] ||
  fail "line 2: ${lines[1]}"
pattern='^12 s later: busy=false findings ([0-9]+)->([0-9]+) artifacts ([0-9]+)->([0-9]+) deepStillNil=true$'
[[ "${lines[2]}" =~ $pattern ]] || fail "line 3: ${lines[2]}"
[ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] || fail "findings landed after the stop"
[ "${BASH_REMATCH[3]}" = "${BASH_REMATCH[4]}" ] || fail "build folders landed after the stop"
# Held back, nothing had landed at the stop, so the equal counts show that nothing leaked.
[ "${BASH_REMATCH[1]}" = 0 ] && [ "${BASH_REMATCH[3]}" = 0 ] ||
  fail "results had landed before the stop"
pattern='^rescan: phase=done\([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} \+0000\) findings=([0-9]+) safe=(.+) after ([0-9]+) s$'
[[ "${lines[3]}" =~ $pattern ]] || fail "line 4: ${lines[3]}"
# The rescan finds the caches, so the stopped run had findings to leak.
[ "${BASH_REMATCH[1]}" -ge 1 ] && [ "${BASH_REMATCH[2]}" != "0 KB" ] ||
  fail "the rescan found no caches"
echo "stop test passed"
