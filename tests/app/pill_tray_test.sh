#!/usr/bin/env bash
# The application beyond its window, on a virtual X display without a window manager: the
# disk status shortcut answers in one line without starting anything; the pill floats on
# top without taking the focus, on every workspace and out of taskbars and pagers; each of
# its buttons does its work (Scan scans, Open Quillbay shows the hidden main window, Tidy
# opens the tidy sheet, Dismiss puts the pill away); a scan shortcut handed to the running
# demo instance reaches its activity log; the pill opens under the pointer, lets a click
# beside it through to the window below and closes when the pointer leaves.
# Usage: pill_tray_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

source "$(dirname "$0")/xvfb_session.sh"

# Disk status: one line, exit 0, and no instance left behind (no notification service here:
# it prints only).
answer=$("$app" --intent disk-status) || fail "disk status exited with $?"
[ "$(printf '%s\n' "$answer" | wc -l)" -eq 1 ] || fail "disk status printed: $answer"
[[ "$answer" == *" free of "* ]] || fail "disk status: $answer"
[ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || fail "disk status left a socket: $(ls "$XDG_RUNTIME_DIR")"
echo "disk status: $answer"

# On a session bus the answer is also a desktop notification: a bus monitor stands in for
# the notification service and sees the Notify call with the disk's line as its body.
notify_log=$TMPDIR/notify.txt
export app notify_log
dbus-run-session -- bash -c '
  dbus-monitor --session "interface=org.freedesktop.Notifications" >"$notify_log" 2>&1 &
  monitor=$!
  for _ in $(seq 1 50); do [ -s "$notify_log" ] && break; sleep 0.1; done
  "$app" --intent disk-status >/dev/null
  for _ in $(seq 1 50); do grep -q "string \".* free of .*\"" "$notify_log" && break; sleep 0.1; done
  kill $monitor' 2>"$TMPDIR/bus.txt" || fail "the disk status on a session bus failed: $(cat "$TMPDIR/bus.txt")"
call=$(grep -A5 "member=Notify" "$notify_log") || fail "no notification: $(cat "$notify_log")"
[[ "$call" == *'"Disk Status"'* && "$call" == *" free of "* ]] || fail "the notification: $call"

shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep .; }
gone() { ! shown "$1" >/dev/null; }
log=$XDG_RUNTIME_DIR/quillbay-demo/activity.json
logged() {  # text count → the activity log holds lines starting so at least count times
  [ "$(grep -o "\"text\":\"$1[^\"]*\"" "$log" 2>/dev/null | wc -l)" -ge "${2:-1}" ]
}
# What lies under the pointer once it is at x y.
window_at() {
  xdotool mousemove "$1" "$2"
  xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p'
}
on_pill() { [ "$(window_at "$1" "$2")" = "$pill" ]; }
# The width of the pill's shape: the whole window (438) open, the compact pill closed.
shape_width() { xwininfo -id "$pill" -shape | sed -n 's/^ *Window shape extents: *\([0-9]*\)x.*/\1/p'; }
# Opens the pill by holding the pointer over its compact part until a point of the open
# pill (600, 60) belongs to it.
open_pill() {
  for _ in $(seq 1 50); do
    window_at 720 12 >/dev/null
    sleep 0.1
    on_pill 600 60 && return 0
  done
  return 1
}
# Clicks x y on the open pill until the command after them succeeds (5 tries of 2 s). The
# pill grows from its right end while it opens, so a button on the left is clicked once the
# opening has settled: a click beside the buttons closes the pill again. A pill slow to open
# on a loaded machine costs a try, not the test.
press_on_pill() {
  local x=$1 y=$2
  shift 2
  for _ in 1 2 3 4 5; do
    open_pill || continue
    sleep 0.8
    xdotool mousemove "$x" "$y" click 1
    within 2 "$@" && return 0
  done
  return 1
}

"$app" --demo --start-hidden &
pids+=($!)
within 15 shown '^Quillbay Pill$' >/dev/null || fail "no pill window"
pill=$(shown '^Quillbay Pill$')
within 15 gone '^Quillbay$' || fail "the hidden launch kept its main window"

# On top, never focused, on every workspace, out of taskbars and pagers.
state=$(xprop -id "$pill" _NET_WM_STATE)
for mark in ABOVE STICKY SKIP_TASKBAR SKIP_PAGER; do
  [[ "$state" == *_NET_WM_STATE_$mark* ]] || fail "the pill lacks $mark: $state"
done
[[ "$(xprop -id "$pill" _NET_WM_DESKTOP)" == *4294967295* ]] || fail "the pill is on one desktop"
hints=$(xprop -id "$pill" WM_HINTS)
[[ "$hints" == *"accepts input or input focus: False"* ]] || fail "the pill takes focus: $hints"

# 1400 wide, band 24: the window spans x 341…779, y 0…173. Before a scan the open pill's
# buttons sit on y 106: Scan at x 401, Open Quillbay at 501; after one they sit on y 146:
# Tidy at 431, Open Quillbay at 571, Dismiss at 733.
press_on_pill 401 106 logged "Scan started" || fail "Scan did not start a scan"
within 20 logged "Scan finished" || fail "the scan did not finish: $(cat "$log")"

main_shown() { shown '^Quillbay$' >/dev/null; }
press_on_pill 571 146 main_shown || fail "Open Quillbay did not show the main window"
within 5 gone '^Quillbay Pill$' || fail "Open Quillbay left the pill out"
main=$(shown '^Quillbay$')

# The scan shortcut goes to the running instance and is logged there; the pill comes back.
"$app" --demo --intent scan || fail "the scan shortcut exited with $?"
within 5 logged "Scan started" 2 || fail "no second \"Scan started\" in $log"
within 5 shown '^Quillbay Pill$' >/dev/null || fail "the pill did not come back for the scan"
pill=$(shown '^Quillbay Pill$')

# Closed, a point beside the pill lies on the main window and a click there reaches it.
beside=$(window_at 400 100)
[ "$beside" != "$pill" ] || fail "a point beside the pill belongs to it"
[ "$beside" = "$main" ] || fail "beside the pill lies $beside, not the main window $main"
xdotool click 1
# Open, the same point lies on the pill.
open_pill || fail "the pill did not expand under the pointer"
# Left alone it closes, and the point beside it passes through again.
[ "$(window_at 401 300)" != "$pill" ] || fail "a point far below the pill belongs to it"
closed() { [ "$(shape_width)" -lt 438 ]; }
within 10 closed || fail "the pill did not collapse after the pointer left: $(xwininfo -id "$pill" -shape)"
[ "$(window_at 400 100)" != "$pill" ] || fail "a point beside the closed pill belongs to it"
echo "pill: above, unfocused, sticky, opens under the pointer, passes clicks beside it"

within 20 logged "Scan finished" 2 || fail "the second scan did not finish: $(cat "$log")"
sheet_shown() { shown '^Tidy$' >/dev/null; }
press_on_pill 431 146 sheet_shown || fail "Tidy did not open the tidy sheet"
sheet=$(shown '^Tidy$')
escape_closes "$sheet" '^Tidy$' || fail "Escape did not close the tidy sheet"

press_on_pill 733 146 gone '^Quillbay Pill$' || fail "Dismiss did not put the pill away"
echo "pill buttons: Scan, Open Quillbay, Tidy and Dismiss do their work"
