#!/usr/bin/env bash
# Launch behaviour of the real application on a virtual X display: one main window with its
# minimum size, --start-hidden keeps it hidden, and a second launch hands over and exits.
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

wait_for_window() {
  for _ in $(seq 1 100); do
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
echo "launch tests passed"
