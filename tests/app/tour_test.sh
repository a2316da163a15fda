#!/usr/bin/env bash
# The tour recorder on a virtual 1920 × 1200 display, at a quicker pace: with "--demo
# --tour DIR" and a stand-in recorder that creates DIR/rec, the application writes
# window.json, t0 (no line end), tour.json in the tour's step order ending "end" and an
# empty done, quits, and has put its window frame back (in the demo's own settings; the
# user's are untouched). Without "--demo" nothing happens.
# Usage: tour_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

screen=1920x1200
source "$(dirname "$0")/xvfb_session.sh"
export QUILLBAY_TOUR_PACE=0.3

# Without "--demo" there is no tour: no folder, and the application keeps running.
"$app" --tour "$home/nodemo" &
pids+=($!)
sleep 3
[ ! -e "$home/nodemo" ] || fail "a tour folder without --demo"
kill -0 "${pids[0]}" || fail "the application quit without a tour"
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
pids=()

tour=$home/tour
users_before=$(cat "$XDG_CONFIG_HOME/Quillbay/defaults.json" 2>/dev/null || true)
# The stand-in recorder: starts "recording" once window.json is there.
(
  for _ in $(seq 1 300); do
    [ -e "$tour/window.json" ] && { touch "$tour/rec"; exit 0; }
    sleep 0.1
  done
) &
pids+=($!)
status=0
timeout 50 "$app" --demo --tour "$tour" || status=$?
[ "$status" -eq 0 ] || fail "the tour run ended with $status"

# The demo keeps its settings in its own folder and never writes the user's.
[ "$(cat "$XDG_CONFIG_HOME/Quillbay/defaults.json" 2>/dev/null)" = "$users_before" ] ||
  fail "the demo tour changed the user's settings"
python3 - "$tour" "$XDG_RUNTIME_DIR/quillbay-demo/config/Quillbay/defaults.json" <<'PY'
import json, sys, os
tour, defaults = sys.argv[1], sys.argv[2]
def fail(message):
    print("FAIL:", message, file=sys.stderr); sys.exit(1)
window = json.load(open(os.path.join(tour, "window.json")))
if window["screen"] != {"x": 0, "y": 0, "w": 1920, "h": 1200}: fail(f"screen {window['screen']}")
if window["window"] != {"x": 320, "y": 128, "w": 1280, "h": 800}: fail(f"window {window['window']}")
if window["scale"] != 1 or window["menuBar"] != 0: fail(f"scale, menuBar: {window}")
if "rightOfNotch" in window: fail("a camera housing on Linux")
if "statusItem" in window: fail("a status item without a tray")
t0 = open(os.path.join(tour, "t0"), "rb").read()
if t0.endswith(b"\n") or float(t0) <= 0: fail(f"t0 {t0!r}")
steps = [s["name"] for s in json.load(open(os.path.join(tour, "tour.json")))]
order = ["home", "scan", "scanned", "sessions", "running", "tidy", "tidy-detail", "ai",
         "ai-models", "plan", "space", "growth", "review", "clean", "cleaned", "home-after",
         "menubar", "island-resting", "end"]
if steps[0] != "home" or steps[-1] != "end": fail(f"steps {steps}")
if [s for s in order if s in steps] != steps: fail(f"steps out of order: {steps}")
for needed in ["scan", "scanned", "sessions", "tidy", "plan", "review", "clean", "cleaned",
               "island-resting"]:
    if needed not in steps: fail(f"no step {needed}: {steps}")
if "menubar" in steps: fail("a menubar step without a tray")
if os.path.getsize(os.path.join(tour, "done")) != 0: fail("done is not empty")
frame = json.load(open(defaults)).get("NSWindow Frame main", "")
if frame.split()[2:] != ["1180", "780"]: fail(f"the frame before the tour is not back: {frame}")
print("tour:", " ".join(steps))
PY
