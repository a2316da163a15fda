#!/usr/bin/env bash
# The tray item against a real tray host that starts late: on a virtual X display, a hidden
# demo launch (as at login) comes first and trayer 5 s later; the icon docks there, and
# again when trayer restarts. A click on the icon opens the status panel and a second click
# puts it away; Escape puts it away; each of its buttons, pressed from the keyboard, does
# its work: "Open Quillbay" shows the hidden main window, the tidy button opens the tidy
# sheet, "Settings…" the settings window and "Quit" ends the application.
# Usage: tray_host_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

source "$(dirname "$0")/xvfb_session.sh"

wait_until() { within 15 "$@" >/dev/null 2>&1; }  # command… → true once it succeeds
shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! shown "$1"; }

"$app" --demo --start-hidden &
app_pid=$!
pids+=($app_pid)
wait_until shown '^Quillbay Pill$' || fail "no pill"
wait_until gone '^Quillbay$' || fail "the hidden launch kept its main window"

# The tray host comes after the application, as a panel started later in a login does.
sleep 5
start_trayer() {
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true &
  trayer_pid=$!
  pids+=($trayer_pid)
}
start_trayer
# Its bar is the window of its class that is 32 high (a bare tray is 2 wide), kept in `tray`
# once found: trayer's windows come and go as it starts.
tray=
find_bar() {
  local window
  for window in $(xdotool search --class trayer 2>/dev/null); do
    if xdotool getwindowgeometry --shell "$window" | grep -qx 'HEIGHT=32'; then
      tray=$window
      return 0
    fi
  done
  return 1
}
wait_until find_bar || fail "trayer did not start"

# trayer grows by one icon when the icon docks.
docked() { [ "$(xdotool getwindowgeometry --shell "$tray" | sed -n 's/^WIDTH=//p')" -ge 16 ]; }
wait_until docked || fail "no icon docked in the tray: $(xdotool getwindowgeometry "$tray")"

# The host restarts (a panel crash, a new session of the panel): the icon docks again.
kill "$trayer_pid"
wait "$trayer_pid" 2>/dev/null || true
trayer_gone() { ! xdotool search --class trayer >/dev/null 2>&1; }
wait_until trayer_gone || fail "trayer did not go"
start_trayer
wait_until find_bar || fail "trayer did not start again"
wait_until docked || fail "the icon did not dock in the restarted tray"

geometry=$(xdotool getwindowgeometry --shell "$tray") || fail "no geometry for the tray"
eval "$geometry"
click_icon() {
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool click 1
}
panel='^Quillbay Status$'

gone "$panel" || fail "the panel shows before any click"
click_icon
wait_until shown "$panel" || fail "a click on the tray icon did not open the panel"
# The panel is on every workspace and out of taskbars and pagers.
status=$(xdotool search --onlyvisible --name "$panel" | head -1)
state=$(xprop -id "$status" _NET_WM_STATE)
for mark in STICKY SKIP_TASKBAR SKIP_PAGER; do
  [[ "$state" == *_NET_WM_STATE_$mark* ]] || fail "the panel lacks $mark: $state"
done
click_icon
within 5 gone "$panel" || fail "a second click did not put the panel away"

# Opens the panel and waits until it has the keyboard.
open_panel() {
  click_icon
  wait_until shown "$panel" || fail "a click on the tray icon did not open the panel"
  local window
  window=$(xdotool search --onlyvisible --name "$panel" | head -1)
  focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
  wait_until focused || fail "the panel did not take the keyboard"
}
# Presses the button reached by $1 tabs with Return.
press() {
  local tabs=$1
  for _ in $(seq 1 "$tabs"); do xdotool key Tab; done
  xdotool key Return
}

open_panel
xdotool key Escape
within 5 gone "$panel" || fail "Escape did not put the panel away"

open_panel
press 2  # Open Quillbay
wait_until shown '^Quillbay$' || fail "\"Open Quillbay\" did not show the main window"
within 5 gone "$panel" || fail "\"Open Quillbay\" left the panel open"

open_panel
press 1  # the tidy button
within 30 shown '^Tidy$' ||
  fail "the tidy button did not open the tidy sheet: $(cat "$XDG_RUNTIME_DIR/quillbay-demo/activity.json" 2>&1)"
within 5 gone "$panel" || fail "the tidy button left the panel open"
sheet=$(xdotool search --onlyvisible --name '^Tidy$' | head -1)
escape_closes "$sheet" '^Tidy$' || fail "Escape did not close the tidy sheet"

open_panel
press 3  # Settings…
wait_until shown '^Quillbay Settings$' || fail "\"Settings…\" did not show the settings"

open_panel
press 4  # Quit
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until ended || fail "\"Quit\" did not end the application"
echo "tray: the icon docks with a late trayer; the panel opens, closes, and its buttons work"
