#!/usr/bin/env bash
# The two executables' plan hand-off on a virtual X display: quillbay-cli plan saves a plan
# in the data folder, a second launch `quillbay 'quillbay://plan/<id>'` hands the link to
# the running instance and exits, and the running instance loads that plan: its plan review
# sheet (a window transient for the main window) opens; Escape there declines the plan, and
# quillbay-cli receipt then reports it declined. A link to a plan that is not there opens no
# sheet.
# Usage: plan_link_test.sh path/to/quillbay path/to/quillbay-cli
set -euo pipefail
app=$(realpath "$1")
cli=$(realpath "$2")

if [ -z "${QUILLBAY_PLAN_LINK_TEST_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" env QUILLBAY_PLAN_LINK_TEST_DISPLAY=1 "$0" "$@"
fi

home=$(mktemp -d)
first=
cleanup() {
  if [ -n "$first" ]; then
    kill "$first" 2>/dev/null || true
    wait "$first" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
export XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# As in the clean sheet test: Mesa's software renderer can crash in a buffer swap of the
# threaded render loop while a sheet comes and goes.
export QSG_RENDER_LOOP=basic

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 tenths of a second for a condition given as a command.
within() {
  local tenths=$1
  shift
  for _ in $(seq 1 "$tenths"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
main_window() { xdotool search --onlyvisible --name '^Quillbay$' 2>/dev/null | head -n 1; }
has_main_window() { [ -n "$(main_window)" ]; }
# The visible windows transient for the main window: the sheets on it.
sheets() {
  local main=$1 window
  for window in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [ "$window" = "$main" ] && continue
    if xprop -id "$window" WM_TRANSIENT_FOR 2>/dev/null | grep -q "window id # "; then
      local parent
      parent=$(xprop -id "$window" WM_TRANSIENT_FOR | sed 's/.*# //')
      [ "$((parent))" = "$main" ] && echo "$window"
    fi
  done
}
has_sheet() { [ -n "$(sheets "$1")" ]; }

"$app" &
first=$!
within 150 has_main_window || fail "no main window"
main=$(main_window)

# The agent's side: a plan of a project folder, saved where the running instance reads.
mkdir -p "$home/code/web"
output=$("$cli" plan --project "$home/code/web") || fail "quillbay-cli plan failed: $output"
echo "$output"
id=$(echo "$output" | sed -n 's|.*Open it in Quillbay: quillbay://plan/\([0-9a-f]\{8\}\)$|\1|p')
[ -n "$id" ] || fail "no plan link in the tool's output"
[ -f "$XDG_DATA_HOME/Quillbay/plans/$id.json" ] || fail "the plan is not in the data folder"

# A link to a plan that is not there: handed over, and no sheet opens.
missing=00000000
[ "$id" != "$missing" ] || missing=11111111
timeout 30 "$app" "quillbay://plan/$missing" || fail "the launch with a missing plan's link exited with $?"
sleep 2
kill -0 "$first" || fail "the running instance is gone"
[ -z "$(sheets "$main")" ] || fail "a sheet opened for a plan that is not there"

# The plan's link: the second launch hands it over and exits, the running instance opens the
# plan's review.
start=$(date +%s%N)
timeout 30 "$app" "quillbay://plan/$id" || fail "the launch with the plan link exited with $?"
echo "handed over in $((($(date +%s%N) - start) / 1000000)) ms"
within 100 has_sheet "$main" || fail "the running instance opened no plan review"
kill -0 "$first" || fail "the running instance is gone"
sheet=$(sheets "$main" | head -n 1)
echo "sheet: $(xdotool getwindowname "$sheet")"

# Nothing decided yet: the agent's side waits.
receipt=$("$cli" receipt "$id")
[[ "$receipt" == *"hasn't finished with it yet"* ]] || fail "a receipt before any decision: $receipt"
# Escape declines once the plan has been held against the scan: pressed until it has.
declined() {
  xdotool windowactivate --sync "$sheet" >/dev/null 2>&1 || true
  xdotool key --window "$sheet" Escape 2>/dev/null || true
  sleep 0.5
  "$cli" receipt "$id" --json 2>/dev/null | grep -q '"status": *"declined"'
}
within 60 declined || fail "Escape on the plan review wrote no declined receipt: $("$cli" receipt "$id")"
echo "receipt: $("$cli" receipt "$id")"
echo "plan link test passed"
