#!/usr/bin/env bash
# Checks the activity log that a demo harness run (scripts/app-shots.sh OUT --demo) kept in
# its own data folder: the scan's start and its summary, "Scan finished in 3 s — …" with
# the safe and the to-check phrases. The demo's scan takes 3 s by its pauses; a loaded
# machine may round its end to a second more, so any whole number passes. test.sh runs it
# after its demo run.
# Usage: demo_activity_check.sh OUT
set -euo pipefail
log=$1/appdata/activity.json
fail() {
  echo "demo activity: $*" >&2
  exit 1
}
[ -s "$log" ] || fail "no activity log at $log"
grep -qF '"Scan started"' "$log" || fail "no \"Scan started\" in $log"
summary=$(grep -oE '"Scan finished in [0-9]+ s — [^"]*"' "$log" | head -n 1) ||
  fail "no scan summary in $log"
case "$summary" in
  '"Scan finished in '[0-9]*' s — '*' safe to clear, '*' to check first'*) ;;
  *) fail "summary $summary" ;;
esac
echo "demo activity: $summary"
