#!/usr/bin/env bash
# The clean road of a demo run, driven from the keyboard on a virtual X display under a
# window manager: Ctrl+2 opens the cleanup page, Ctrl+Return reviews what the demo scan
# ticked, Return on the sheet starts the clean. The sheet trace writes the texts each face shows
# to the log (logging category quillbay.sheet): the confirmation, "Demo — pretending to
# clean", then "Cleared" with its figures and "Done"; Return closes it.
# Usage: clean_sheet_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

source "$(dirname "$0")/xvfb_session.sh"
export LIBGL_ALWAYS_SOFTWARE=1 QT_LOGGING_RULES="quillbay.sheet.info=true"
log=$home/app.log

fail() {
  echo "FAIL: $*" >&2
  echo "--- sheet log:" >&2
  grep 'clean sheet' "$log" >&2 || true
  exit 1
}
logged() { grep -q -- "$1" "$log"; }

start_window_manager

"$app" --demo >"$log" 2>&1 &
pids+=($!)
main_window() { xdotool search --onlyvisible --name '^Quillbay$' 2>/dev/null | head -n 1; }
within 15 sh -c "xdotool search --onlyvisible --name '^Quillbay\$' >/dev/null 2>&1" ||
  fail "no main window"
# The window is looked up again for every key: its X window can be replaced while the
# application settles (a BadWindow would end the test).
press() {
  local window
  window=$(main_window)
  [ -n "$window" ] || return 0
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --window "$window" "$@" 2>/dev/null || true
}

# The demo scan ticks every safe item once it lands (about 3 s, longer on a loaded
# machine): until then Ctrl+Return has nothing to review, so it is pressed again until the
# confirmation shows, and the scan asked for again should the first press come too early.
press ctrl+r
opened=false
for attempt in $(seq 1 12); do
  [ $((attempt % 5)) -eq 0 ] && press ctrl+r
  sleep 2
  press ctrl+2
  sleep 0.5
  press ctrl+Return
  if within 2 logged "clean sheet confirmation: Tidy"; then
    opened=true
    break
  fi
done
$opened || fail "Ctrl+Return did not open the confirmation"
line=$(grep "clean sheet confirmation:" "$log" | tail -n 1)
for text in "Cancel" "Tidy" "Only what's listed"; do
  [[ "$line" == *"$text"* ]] || fail "the confirmation lacks \"$text\": $line"
done

sheet=$(xdotool search --onlyvisible --name '^Tidy$' 2>/dev/null | head -n 1)
[ -n "$sheet" ] || fail "no sheet window"
# Return presses "Tidy"; a press that comes before the new sheet has the focus is lost, so
# it is pressed again until the clean shows.
cleaning=false
for _ in $(seq 1 5); do
  xdotool windowactivate --sync "$sheet" 2>/dev/null || true
  xdotool key --window "$sheet" Return 2>/dev/null || true
  if within 2 logged "clean sheet cleaning: .*Demo — pretending to clean"; then
    cleaning=true
    break
  fi
done
$cleaning || fail "the sheet did not show the demo clean"
within 10 logged "clean sheet result: " || fail "the clean did not end"
line=$(grep "clean sheet result:" "$log" | tail -n 1)
for text in "Cleared" "Removed" "Free space changed" "Took" "1.8 s" "Done"; do
  [[ "$line" == *"$text"* ]] || fail "the result lacks \"$text\": $line"
done

xdotool key --window "$sheet" Return 2>/dev/null || true
within 5 sh -c "! xdotool search --onlyvisible --name '^Tidy\$' >/dev/null 2>&1" ||
  fail "Return did not close the result"
grep "clean sheet" "$log" | sed "s/^/  /"
echo "clean sheet test passed"
