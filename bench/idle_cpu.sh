#!/usr/bin/env bash
# What the application costs while nobody uses it: the demo instance on a virtual X display
# under openbox with Mesa's software renderer, left alone, its processor time (user + system,
# from /proc/<pid>/stat) over a minute, as a percentage of one core. Three rests, each in a
# fresh home: the window shown; the window hidden (--start-hidden) with the pill resting; the
# pill turned off in the settings, window hidden. Not run by the tests: it takes about four
# and a half minutes.
# Usage: bench/idle_cpu.sh path/to/quillbay [seconds]   (60 seconds unless given)
set -euo pipefail
app=$(realpath "$1")
seconds=${2:-60}

if [ -z "${QUILLBAY_BENCH_ON_XVFB:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" env QUILLBAY_BENCH_ON_XVFB=1 "$0" "$@"
fi

command -v openbox >/dev/null || { echo "openbox is not installed" >&2; exit 1; }
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
export LIBGL_ALWAYS_SOFTWARE=1
unset QT_QPA_PLATFORM

ticks_per_second=$(getconf CLK_TCK)
home=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$home" ] && rm -rf "$home"
  kill "$wm" 2>/dev/null || true
}
trap cleanup EXIT

cpu_ticks() {  # pid → utime + stime in clock ticks
  # The command name may hold spaces: fields count from after its closing parenthesis.
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo $((${12} + ${13}))
}

# waits up to 30 s for a visible window named $1
wait_window() {
  for _ in $(seq 1 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

measure() {  # label, defaults.json text or "", launch arguments… → prints the share
  local label=$1 defaults=$2
  shift 2
  home=$(mktemp -d)
  mkdir -p "$home/config/Quillbay" "$home/run" "$home/tmp" && chmod 700 "$home/run"
  [ -n "$defaults" ] && printf '%s\n' "$defaults" >"$home/config/Quillbay/defaults.json"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/run TMPDIR=$home/tmp "$app" --demo "$@" >/dev/null 2>&1 &
  app_pid=$!
  # Let the launch finish (the window or the pill shown, the demo's first work done) and the
  # user count as away: 15 s without input holds the resting art still.
  wait_window '^Quillbay' || true
  sleep 25
  local before after
  before=$(cpu_ticks "$app_pid")
  sleep "$seconds"
  after=$(cpu_ticks "$app_pid")
  kill "$app_pid" && wait "$app_pid" 2>/dev/null || true
  app_pid=
  rm -rf "$home"
  home=
  awk -v label="$label" -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%-36s %5.2f %% of a core\n", label ":", 100 * t / hz / s }'
}

echo "idle over ${seconds} s, --demo, Xvfb + openbox, software rendering"
measure "window shown" ""
measure "window hidden, pill resting" "" --start-hidden
measure "window hidden, pill off" '{"islandEnabled": false}' --start-hidden
