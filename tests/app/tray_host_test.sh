#!/usr/bin/env bash
# The tray item against a real tray host: on a virtual X display with trayer holding the
# system tray, the demo application docks its icon there, and a click on the icon opens the
# status panel; a second click puts it away.
# Usage: tray_host_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

if [ -z "${QUILLBAY_TRAY_TEST_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" env QUILLBAY_TRAY_TEST_DISPLAY=1 "$0" "$@"
fi

home=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
export XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/cache TMPDIR=$home/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wait_until() {  # command… → succeeds once the command does, within 15 s
  for _ in $(seq 1 150); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# The tray host first: the application looks for a tray once, as it starts.
trayer --edge top --align right --widthtype request --height 32 --SetDockType true &
pids+=($!)
# Its bar is the window of its class that is 32 high; a bare tray is 2 wide.
bar() {
  local window
  for window in $(xdotool search --class trayer 2>/dev/null); do
    if xdotool getwindowgeometry --shell "$window" | grep -qx 'HEIGHT=32'; then
      echo "$window"
      return 0
    fi
  done
  return 1
}
wait_until bar || fail "trayer did not start"
tray=$(bar)

"$app" --demo &
pids+=($!)
wait_until xdotool search --onlyvisible --name '^Quillbay$' || fail "no main window"

# trayer grows by one icon when the icon docks.
docked() { [ "$(xdotool getwindowgeometry --shell "$tray" | sed -n 's/^WIDTH=//p')" -ge 16 ]; }
wait_until docked || fail "no icon docked in the tray: $(xdotool getwindowgeometry "$tray")"

eval "$(xdotool getwindowgeometry --shell "$tray")"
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
for _ in $(seq 1 50); do
  panel_shown >/dev/null 2>&1 || break
  sleep 0.1
done
! panel_shown >/dev/null 2>&1 || fail "a second click did not put the panel away"
echo "tray: the icon docks with trayer, and a click opens and closes the panel"
