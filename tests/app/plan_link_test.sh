#!/usr/bin/env bash
# The two executables' plan hand-off on a virtual X display: quillbay-cli plan saves a plan
# in the data folder, a second launch `quillbay 'quillbay://plan/<id>'` hands the link to
# the running instance and exits, and the running instance loads that plan: its plan review
# sheet (a window transient for the main window) opens; Escape there declines the plan, and
# quillbay-cli receipt then reports it declined. A link to a plan that is not there, a link
# whose segment is no plan id and an argument holding a line break open no sheet.
# Usage: plan_link_test.sh path/to/quillbay path/to/quillbay-cli
set -euo pipefail
app=$(realpath "$1")
cli=$(realpath "$2")

source "$(dirname "$0")/xvfb_session.sh"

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
      # An if, not "&&": a last window that is not a sheet must not fail the listing.
      if [ "$((parent))" = "$main" ]; then echo "$window"; fi
    fi
  done
}
has_sheet() { [ -n "$(sheets "$1")" ]; }

"$app" &
first=$!
pids+=("$first")
within 15 has_main_window || fail "no main window"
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

# A link whose segment is no plan id opens nothing either, and an argument holding a line
# break is not handed on as two messages (its second line names the real plan).
timeout 30 "$app" "quillbay://plan/..%2F..%2F$id" || fail "the launch with a bad id exited with $?"
timeout 30 "$app" $'quillbay://x\nopen quillbay://plan/'"$id" ||
  fail "the launch with a line break exited with $?"
sleep 2
kill -0 "$first" || fail "the running instance is gone"
[ -z "$(sheets "$main")" ] || fail "a sheet opened for a bad id or a split argument"

# The plan's link: the second launch hands it over and exits, the running instance opens the
# plan's review; forty idle connections held open by another process of the user's give way
# to it.
socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'quillbay-*.sock' | head -n 1)
[ -S "$socket" ] || fail "no instance socket in $XDG_RUNTIME_DIR"
python3 - "$socket" <<'PY' &
import socket, sys, time
held = []
for _ in range(40):
    peer = socket.socket(socket.AF_UNIX)
    peer.connect(sys.argv[1])
    held.append(peer)
time.sleep(6)
PY
pids+=("$!")
sleep 1
start=$(date +%s%N)
timeout 30 "$app" "quillbay://plan/$id" || fail "the launch with the plan link exited with $?"
echo "handed over in $((($(date +%s%N) - start) / 1000000)) ms"
within 10 has_sheet "$main" || fail "the running instance opened no plan review"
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
within 6 declined || fail "Escape on the plan review wrote no declined receipt: $("$cli" receipt "$id")"
echo "receipt: $("$cli" receipt "$id")"

# A running instance that cannot answer (stopped here): the launch says so and fails rather
# than drop its link without a word.
kill -STOP "$first"
status=0
timeout 30 "$app" "quillbay://plan/$id" 2>"$home/handoff.err" || status=$?
kill -CONT "$first"
[ "$status" != 0 ] || fail "a launch whose link was not taken exited with 0"
grep -q "could not hand this launch to the running Quillbay" "$home/handoff.err" ||
  fail "a launch whose link was not taken said nothing: $(cat "$home/handoff.err")"
echo "plan link test passed"
