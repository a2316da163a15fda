#!/usr/bin/env bash
# The space map with a real pointer on a virtual X display: in demo mode, after the scan,
# a click on the first inner-ring sector (.local, at the top right) opens that folder and
# the breadcrumb gains its button; a click in the middle goes back to Home.
# Usage: space_map_click_test.sh path/to/quillbay
set -euo pipefail
app=$(realpath "$1")

source "$(dirname "$0")/xvfb_session.sh"

# The breadcrumb row of the 1180 x 780 window, which opens at the screen's corner.
crumbs() { import -window root -crop 490x44+270+200 +repage "$home/$1.png"; }
same() { [ "$(compare -metric AE "$home/$1.png" "$home/$2.png" null: 2>&1 || true)" = "0" ]; }

"$app" --demo &
pids+=($!)
window=
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Quillbay$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
sleep 1.5
xdotool key --window "$window" ctrl+r
sleep 5
xdotool key --window "$window" ctrl+3
# Waits until the breadcrumb row rests (two looks half a second apart agree) and keeps that
# look as $1: the page fades and its rings grow in, which a loaded machine shows later.
settle() {
  crumbs "$1"
  for _ in $(seq 1 40); do
    sleep 0.5
    crumbs again
    same "$1" again && return 0
    cp "$home/again.png" "$home/$1.png"
  done
  return 1
}
settle home || fail "the space page never came to rest"
# Each click's result is looked at for up to 10 s: a loaded machine redraws late.
xdotool mousemove 653 462 click 1
opened=false
for _ in $(seq 1 20); do
  sleep 0.5
  crumbs opened
  if ! same home opened; then
    opened=true
    break
  fi
done
$opened || fail "a click on the .local sector opened nothing"
# The opened folder's rings grow in before the middle takes a click.
settle opened || fail "the opened folder never came to rest"
xdotool mousemove 543 502 click 1
back=false
for _ in $(seq 1 20); do
  sleep 0.5
  crumbs back
  if same home back; then
    back=true
    break
  fi
done
$back || fail "a click in the middle did not go back to Home"
echo "space map clicks: ok"
