# shellcheck shell=bash
# Sourced by the application's scripted tests, first thing after reading their arguments:
# runs the calling script again under a private X server (xvfb-run) whose screen is $screen
# (1400x900 unless the script set it), then gives it a temporary home with its own XDG
# folders and TMPDIR. On exit every process in `pids` is stopped and the home removed.
# Also defines fail (a script may redefine it to show more) and within.
# Usage: source "$(dirname "$0")/xvfb_session.sh"

if [ -z "${QUILLBAY_TEST_ON_XVFB:-}" ]; then
  exec xvfb-run -a -s "-screen 0 ${screen:-1400x900}x24" env QUILLBAY_TEST_ON_XVFB=1 "$0" "$@"
fi

# A command that ends the script under `set -e` names itself, in functions too.
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR

home=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
export XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/cache TMPDIR=$home/tmp
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# Mesa's software renderer on the virtual display can crash in a buffer swap of the threaded
# render loop while windows come and go; rendering on the main thread avoids that race.
export QSG_RENDER_LOOP=basic

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 seconds for a command to succeed, looking ten times a second.
within() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 10))); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Presses Escape on window $1 until no visible window is named like $2 (a press that comes
# before the window has the focus is lost), up to five times.
escape_closes() {
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$1" 2>/dev/null || true
    xdotool key --window "$1" Escape
    within 2 bash -c '! xdotool search --onlyvisible --name "$0" >/dev/null 2>&1' "$2" && return 0
  done
  return 1
}

# Starts openbox on this display and waits until it manages the screen; one that dies on the
# way (a loaded machine can make its start fail) is started once more. Fails with its output.
start_window_manager() {
  command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps.sh)"
  local try wm
  for try in 1 2; do
    openbox --sm-disable >"$home/openbox-$try.log" 2>&1 &
    wm=$!
    pids+=("$wm")
    within 30 sh -c "kill -0 $wm 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" &&
      return 0
  done
  fail "no window manager: $(cat "$home"/openbox-*.log)"
}
