#!/usr/bin/env bash
# Launch behaviour of the real application on a virtual X display: one main window with its
# minimum size, --start-hidden keeps it hidden, and a second launch hands over and exits;
# then, under a window manager (openbox), the window's icon, and a second launch or a plan
# link through xdg-open bringing a minimised or covered window back on top and active.
# Usage: launch_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

if [ -z "${QUILLBAY_LAUNCH_TEST_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" env QUILLBAY_LAUNCH_TEST_DISPLAY=1 "$0" "$@"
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
export XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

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
command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps.sh)"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# Waits up to 15 s for a condition given as a command.
until_true() {
  for _ in $(seq 1 150); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
unmapped() { ! mapped "$1"; }
active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
not_active() { ! active "$1"; }
on_top() {
  local stacking
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | tail -n 1)
  [ "$((stacking))" = "$1" ]
}
front() { mapped "$1" && active "$1" && on_top "$1"; }

"$app" &
pids+=($!)
window=$(wait_for_window) || fail "no window under the window manager"
echo "window $window under openbox"
until_true active "$window" || fail "the new window is not active"
icons=$(xprop -id "$window" _NET_WM_ICON | grep 'Icon (') || fail "no window icon"
echo "$icons" | grep -q 'Icon (16 x 16)' || fail "no 16 x 16 window icon: $icons"
echo "$icons" | grep -q 'Icon (128 x 128)' || fail "no 128 x 128 window icon: $icons"

# Minimised (Qt still counts it visible): a second launch restores and activates it.
xdotool windowminimize "$window"
until_true unmapped "$window" || fail "the window did not minimise"
echo "minimised; launching again"
start=$(date +%s%N)
timeout 30 "$app" || fail "the launch after minimising exited with $? ($(visible_windows | wc -l) windows)"
echo "handed over in $((($(date +%s%N) - start) / 1000000)) ms"
until_true front "$window" || fail "a launch left the minimised window: $(xwininfo -id "$window" |
  grep 'Map State'), active $(xdotool getactivewindow)"

# Covered by another window that has the focus: raised on top and activated.
xmessage -geometry 1400x900+0+0 "covering window" &
pids+=($!)
until_true not_active "$window" || fail "the covering window did not take the focus"
echo "covered; launching again"
timeout 30 "$app" || fail "the launch over a covered window exited with $?"
until_true front "$window" || fail "a launch left the window covered or inactive"

# A plan link opened through the desktop entry reaches the running instance.
mkdir -p "$XDG_DATA_HOME/applications"
sed "s|^Exec=quillbay |Exec=$app |" "$(dirname "$0")/../../Quillbay/quillbay.desktop" \
  >"$XDG_DATA_HOME/applications/quillbay.desktop"
update-desktop-database "$XDG_DATA_HOME/applications"
xdotool windowminimize "$window"
until_true unmapped "$window" || fail "the window did not minimise again"
echo "minimised; opening a plan link"
timeout 30 xdg-open "quillbay://plan/ab12cd34" || fail "xdg-open failed"
until_true front "$window" || fail "the plan link did not bring the window back"
echo "launch tests passed"
