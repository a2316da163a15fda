#!/usr/bin/env bash
# The tray item against a real tray host: on a virtual X display with trayer holding the
# system tray, the demo application docks its icon there, and a click on the icon opens the
# status panel; a second click puts it away.
# Usage: tray_host_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

source "$(dirname "$0")/xvfb_session.sh"

wait_until() { within 15 "$@" >/dev/null 2>&1; }  # command… → true once it succeeds

# The tray host first: the application looks for a tray once, as it starts.
trayer --edge top --align right --widthtype request --height 32 --SetDockType true &
pids+=($!)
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

"$app" --demo &
pids+=($!)
wait_until xdotool search --onlyvisible --name '^Quillbay$' || fail "no main window"

# trayer grows by one icon when the icon docks.
docked() { [ "$(xdotool getwindowgeometry --shell "$tray" | sed -n 's/^WIDTH=//p')" -ge 16 ]; }
wait_until docked || fail "no icon docked in the tray: $(xdotool getwindowgeometry "$tray")"

geometry=$(xdotool getwindowgeometry --shell "$tray") || fail "no geometry for the tray"
eval "$geometry"
click_icon() {
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.2
  xdotool click 1
}
panel_shown() { xdotool search --onlyvisible --name '^Quillbay Status$'; }

! panel_shown >/dev/null 2>&1 || fail "the panel shows before any click"
click_icon
wait_until panel_shown || fail "a click on the tray icon did not open the panel"
click_icon
panel_gone() { ! panel_shown >/dev/null 2>&1; }
within 5 panel_gone || fail "a second click did not put the panel away"
echo "tray: the icon docks with trayer, and a click opens and closes the panel"
