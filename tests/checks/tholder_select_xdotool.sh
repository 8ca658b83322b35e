#!/usr/bin/env bash
# Picking tangle holders with the mouse (`tholder select`, mode 12) in a real
# view window, driven by xdotool on a screen of its own: four open strands
# end at the corners of a small square round the origin. A left click there
# makes a holder of the four ends, counter-clockwise from the north-east;
# a second plain click on it runs "nop"; Shift with a click changes its
# hand; a right click ends the selection. Output is read from standard
# output under "-nomonitor -echo".
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo
enter_check_folder
start_private_screen

# Strands of 13 beads from (3sx, 3sy) to (0.5sx, 0.5sy), one per quadrant:
# north-east, north-west, south-west, south-east; their last beads are
# 12, 25, 38 and 51.
awk 'BEGIN { split("1 -1 -1 1", sx); split("1 1 -1 -1", sy)
  print "VECT"; print "4 52 0"; print "13 13 13 13"; print "0 0 0 0"
  for (c = 1; c <= 4; c++)
    for (i = 0; i <= 12; i++) { r = 3 - 2.5 * i / 12; printf "%.4f %.4f 0\n", r * sx[c], r * sy[c] } }' >ends.vect

click_at() {  # button, world x, y
  xdotool mousemove --window "$view" "$(window_x "$2")" "$(window_y "$3")"
  sleep 0.3
  xdotool click "$1"
  sleep 0.5
}

{
  printf '%s\n' 'load ends.vect' 'scale = 1' 'tholder select' 'echo ready'
  view=$(window_named "^Quorvane$")
  [ -n "$view" ] || { echo "no view window" >&2; printf 'stop\n'; exit 1; }
  sleep 1
  read -r W H <<<"$(window_size "$view")"
  click_at 1 0.1 0.05    # four free ends nearest: a new holder
  printf 'echo after first\n'
  sleep 0.3
  click_at 1 -0.1 0      # the same four: a holder already, no modifier
  printf 'echo after second\n'
  sleep 0.3
  xdotool keydown shift
  click_at 1 0 0.1       # Shift: its hand changes
  xdotool keyup shift
  sleep 0.3
  printf 'echo after shift\n'
  sleep 0.3
  click_at 3 0 0         # any other button ends the selection
  printf '%s\n' 'tholder info' 'echo end' 'stop'
} | env HOME="$top/home" "$build/Quorvane" -stdin -echo -nomonitor >"$top/out" 2>"$top/err"
status=$?

fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
expected=(ready " *** creating new tangle holder with beads 12 25 38 51" "thold 12 25 38 51"
  "after first" "nop" "after second" "thold hand 0" "after shift"
  "tangle holder selection ended" "thold init" "thold 51 38 25 12 L 1.000000" end)
next=1
for want in "${expected[@]}"; do
  found=$(tail -n "+$next" "$top/out" | grep -nF -- "$want" | head -n 1 | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "missing from the output after line $((next - 1)): [$want]"
    fail=1
    break
  fi
  next=$((next + found))
done
if [ "$fail" -ne 0 ]; then
  echo "---- output ----"
  cat "$top/out"
  echo "---- errors ----"
  cat "$top/err"
  exit 1
fi
exit 0
