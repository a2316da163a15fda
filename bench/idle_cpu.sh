#!/usr/bin/env bash
# What the application costs while nobody uses it: the demo instance on a virtual X display
# under openbox with Mesa's software renderer, left alone, its processor time (user + system,
# from /proc/<pid>/stat) over a minute as a percentage of one core, and how often its main
# thread woke up in that minute (the poll calls of its event loop, counted by strace -c on
# that thread alone). The rests, each in a fresh home: the window shown on each page in turn
# (the Guard included); the window shown from 45 s after a scan; the window hidden
# (--start-hidden) with the pill resting; the pill turned off in the settings, window hidden.
# Goals: under 0.5 % of a core and under 120 wake-ups a minute each. Not run by the tests:
# it takes about a quarter of an hour.
# Usage: bench/idle_cpu.sh path/to/quillbay [seconds] [state…]   (60 seconds; a state is a
# page's name, after-scan, hidden or pill-off; every state unless given)
set -euo pipefail
app=$(realpath "$1")
seconds=${2:-60}

if [ -z "${QUILLBAY_BENCH_ON_XVFB:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" env QUILLBAY_BENCH_ON_XVFB=1 "$0" "$@"
fi
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 1; }
shift $(($# < 2 ? $# : 2))
states=("$@")
if [ ${#states[@]} -eq 0 ]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  mapfile -t states < <(sed -n '/pageNames{/,/};/p' "$root/Quillbay/model/page.cpp" |
    grep -o '"[a-z]*"' | tr -d '"')
  states+=(after-scan hidden pill-off)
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

# The main thread's wake-ups over $2 seconds: its poll and ppoll calls (each return from
# waiting in the event loop), counted by strace on that thread alone.
wakeups() {  # pid, seconds
  local report
  report=$(timeout -s INT "$2" strace -c -e trace=poll,ppoll -p "$1" 2>&1 >/dev/null || true)
  # Columns: % time, seconds, usecs/call, calls, [errors,] syscall.
  echo "$report" | awk '$NF == "poll" || $NF == "ppoll" { n += $4 } END { print n + 0 }'
}

measure() {  # label, defaults.json text or "", "scan" or "", launch arguments… → prints a line
  local label=$1 defaults=$2 scan=$3
  shift 3
  home=$(mktemp -d)
  mkdir -p "$home/config/Quillbay" "$home/run" "$home/tmp" && chmod 700 "$home/run"
  [ -n "$defaults" ] && printf '%s\n' "$defaults" >"$home/config/Quillbay/defaults.json"
  local sandbox=(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp")
  env "${sandbox[@]}" "$app" --demo "$@" >/dev/null 2>&1 &
  app_pid=$!
  # Let the launch finish (the window or the pill shown, the demo's first work done) and the
  # user count as away: 15 s without input holds the resting art still.
  wait_window '^Quillbay' || true
  sleep 10
  if [ "$scan" = scan ]; then
    # A scan handed to the running instance; the rest is measured from 45 s after it ended
    # (the demo's scan takes a few seconds).
    env "${sandbox[@]}" "$app" --demo --intent scan >/dev/null 2>&1 || true
    sleep $((15 + 45))
  else
    sleep 15
  fi
  local before after woke
  before=$(cpu_ticks "$app_pid")
  woke=$(wakeups "$app_pid" "$seconds")
  after=$(cpu_ticks "$app_pid")
  kill "$app_pid" && wait "$app_pid" 2>/dev/null || true
  app_pid=
  rm -rf "$home"
  home=
  awk -v label="$label" -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    -v w="$woke" 'BEGIN { printf "%-40s %5.2f %% of a core  %5d wake-ups a minute\n", label ":",
                          100 * t / hz / s, w * 60 / s }'
}

echo "idle over ${seconds} s, --demo, Xvfb + openbox, software rendering"
for state in "${states[@]}"; do
  case $state in
    after-scan) measure "window shown, 45 s after a scan" "" scan --page overview ;;
    hidden) measure "window hidden, pill resting" "" "" --start-hidden ;;
    pill-off) measure "window hidden, pill off" '{"islandEnabled": false}' "" --start-hidden ;;
    *) measure "window shown, $state" "" "" --page "$state" ;;
  esac
done
