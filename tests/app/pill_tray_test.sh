#!/usr/bin/env bash
# The application beyond its window, on a virtual X display without a window manager: the
# disk status shortcut answers in one line without starting anything; a scan shortcut
# handed to a running demo instance reaches its activity log; the pill floats on top
# without taking the focus, opens under the pointer and lets a click beside it through to
# the window below.
# Usage: pill_tray_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

source "$(dirname "$0")/xvfb_session.sh"

# Disk status: one line, exit 0, and no instance left behind.
answer=$("$app" --intent disk-status) || fail "disk status exited with $?"
[ "$(printf '%s\n' "$answer" | wc -l)" -eq 1 ] || fail "disk status printed: $answer"
[[ "$answer" == *" free of "* ]] || fail "disk status: $answer"
[ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || fail "disk status left a socket: $(ls "$XDG_RUNTIME_DIR")"
echo "disk status: $answer"

wait_for() {  # name regex → window id
  for _ in $(seq 1 100); do
    local found
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

"$app" --demo &
pids+=($!)
main=$(wait_for '^Quillbay$') || fail "no main window"
pill=$(wait_for '^Quillbay Pill$') || fail "no pill window"

# The scan shortcut goes to the running instance and is logged there.
"$app" --demo --intent scan || fail "the scan shortcut exited with $?"
log=$XDG_RUNTIME_DIR/quillbay-demo/activity.json
within 5 grep -q '"Scan started"' "$log" 2>/dev/null || fail "no \"Scan started\" in $log"
kill -0 "${pids[0]}" || fail "the running instance is gone"

# On top, never focused.
state=$(xprop -id "$pill" _NET_WM_STATE)
[[ "$state" == *_NET_WM_STATE_ABOVE* ]] || fail "the pill is not kept above: $state"
hints=$(xprop -id "$pill" WM_HINTS)
[[ "$hints" == *"accepts input or input focus: False"* ]] || fail "the pill takes focus: $hints"

# 1400 wide, band 24: the window spans x 341…779, the collapsed pill 657…779 (resting,
# after the scan) or 627…779 (working); its hover area reaches 4 more.
under() {  # x y → the window under the pointer there
  xdotool mousemove "$1" "$2"
  sleep "${3:-0.3}"
  xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}
beside=$(under 400 100)
[ "$beside" != "$pill" ] || fail "a point beside the pill belongs to it"
[ "$beside" = "$main" ] || fail "beside the pill lies $beside, not the main window $main"
xdotool click 1
[ "$(under 720 12)" = "$pill" ] || fail "the pill does not take the pointer"
# Open: the same point beside it now lies on the expanded pill.
[ "$(under 400 100 0.05)" = "$pill" ] || fail "the pill did not expand under the pointer"
# Left alone it collapses, and the point beside it passes through again.
[ "$(under 401 300 1.0)" != "$pill" ] || fail "a point far below the pill belongs to it"
[ "$(under 400 100 0.2)" != "$pill" ] || fail "the pill did not collapse after the pointer left"
echo "pill: above, unfocused, opens under the pointer, passes clicks beside it"
