#!/usr/bin/env bash
# Launch behaviour of the real application on a virtual X display: one main window with its
# minimum size, --start-hidden keeps it hidden, and a second launch hands over and exits;
# then, under a window manager (openbox), the window's icon, and a second launch or a plan
# link through xdg-open bringing a minimised or covered window back on top and active.
# Usage: launch_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

source "$(dirname "$0")/xvfb_session.sh"

visible_windows() { xdotool search --onlyvisible --name '^Quillbay$' 2>/dev/null || true; }

# Waits are generous: a loaded machine (the suite runs in parallel) starts the app slowly,
# and a wait ends as soon as its condition holds.
wait_for_window() {
  for _ in $(seq 1 300); do
    local found
    found=$(visible_windows)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# A normal launch shows one main window, which cannot be made smaller than 1000 x 680.
"$app" &
pids+=($!)
windows=$(wait_for_window) || fail "no visible window named Quillbay"
[ "$(echo "$windows" | wc -l)" -eq 1 ] || fail "more than one main window: $windows"
hints=$(xprop -id "$windows" WM_NORMAL_HINTS)
echo "$hints" | grep -q 'minimum size: 1000 by 680' || fail "minimum size: $hints"
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
pids=()

# --start-hidden: nothing shows; a second launch on the same data folder exits 0 and has
# the first one show its window.
"$app" --start-hidden &
pids+=($!)
sleep 1.5
[ -z "$(visible_windows)" ] || fail "a window shows with --start-hidden"
start=$(date +%s%N)
"$app" || fail "the second launch exited with $?"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "second launch handed over in ${elapsed_ms} ms"
wait_for_window >/dev/null || fail "the second launch did not show the first one's window"
kill -0 "${pids[0]}" || fail "the first instance is gone"
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
pids=()

# --- Under a window manager ---------------------------------------------------------------
start_window_manager
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
unmapped() { ! mapped "$1"; }
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
not_active() { ! active "$1"; }
# Topmost among the ordinary windows: windows kept above all others (the pill) do not count.
on_top() {
  local id top=
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g'); do
    xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE || top=$id
  done
  [ -n "$top" ] && [ "$((top))" = "$1" ]
}
front() { mapped "$1" && active "$1" && on_top "$1"; }

"$app" &
pids+=($!)
window=$(wait_for_window) || fail "no window under the window manager"
echo "window $window under openbox"
within 15 active "$window" || fail "the new window is not active"
icons=$(xprop -id "$window" _NET_WM_ICON | grep 'Icon (') || fail "no window icon"
echo "$icons" | grep -q 'Icon (16 x 16)' || fail "no 16 x 16 window icon: $icons"
echo "$icons" | grep -q 'Icon (128 x 128)' || fail "no 128 x 128 window icon: $icons"

# Minimised (Qt still counts it visible): a second launch restores and activates it.
xdotool windowminimize "$window"
within 15 unmapped "$window" || fail "the window did not minimise"
echo "minimised; launching again"
start=$(date +%s%N)
timeout 30 "$app" || fail "the launch after minimising exited with $? ($(visible_windows | wc -l) windows)"
echo "handed over in $((($(date +%s%N) - start) / 1000000)) ms"
within 15 front "$window" || fail "a launch left the minimised window: $(xwininfo -id "$window" |
  grep 'Map State'), active $(xdotool getactivewindow)"

# Covered by another window that has the focus: raised on top and activated.
xmessage -geometry 1400x900+0+0 "covering window" &
pids+=($!)
within 15 not_active "$window" || fail "the covering window did not take the focus"
echo "covered; launching again"
timeout 30 "$app" || fail "the launch over a covered window exited with $?"
within 15 front "$window" || fail "a launch left the window covered or inactive"

# A plan link opened through the desktop entry reaches the running instance.
mkdir -p "$XDG_DATA_HOME/applications"
sed "s|^Exec=quillbay |Exec=$app |" "$(dirname "$0")/../../Quillbay/quillbay.desktop" \
  >"$XDG_DATA_HOME/applications/quillbay.desktop"
update-desktop-database "$XDG_DATA_HOME/applications"
xdotool windowminimize "$window"
within 15 unmapped "$window" || fail "the window did not minimise again"
echo "minimised; opening a plan link"
timeout 30 xdg-open "quillbay://plan/ab12cd34" || fail "xdg-open failed"
within 15 front "$window" || fail "the plan link did not bring the window back"
echo "launch tests passed"
