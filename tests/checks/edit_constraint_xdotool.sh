#!/usr/bin/env bash
# The Edit page's movement constraints reach a real drag (xdotool on a
# screen of its own): the page is shown with `panel set edit`, a radio item
# is clicked in the panel window, then bead 5 of a ring is dragged 40 pixels
# right and 40 up in the view with the page's move tool. With "x" the bead
# keeps its x and moves in y; with "xy" it keeps x and y; with "none" it
# moves in both. Each click prints the constraint it sets.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool xwininfo Xvfb
enter_check_folder
start_private_screen
fail=0

awk 'BEGIN { pi = atan2(0, -1)
  for (i = 0; i < 10; i++) printf "%.6f %.6f 0\n", 3 * cos(2 * pi * i / 10), 3 * sin(2 * pi * i / 10) }' >ring.txt
ring_x() { awk -v i="$1" 'BEGIN { printf "%.6f", 3 * cos(2 * atan2(0, -1) * i / 10) }'; }
ring_y() { awk -v i="$1" 'BEGIN { printf "%.6f", 3 * sin(2 * atan2(0, -1) * i / 10) }'; }

start_fed_program "$build"
panel=$(window_named "^Quorvane Control Panel$")
[ -n "$panel" ] || give_up "the panel window did not open"
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "the view window did not open"
run 'scale = 1'
run 'tinc = 0'
run 'cyl-rad = 0.15'
run 'bead-radius = 0.15'
run 'panel set edit'
read_scales
read -r W H <<<"$(window_size "$view")"

# A radio item's marker: half an item (6.857) in from the radio's left and
# from its item's top; items run down from the radio's top.
click_radio_item() {  # radio x, y, height, item index from the top
  local u v
  u=$(awk -v x="$1" 'BEGIN { print x + 3.4285 }')
  v=$(awk -v y="$2" -v h="$3" -v k="$4" 'BEGIN { print y + h - 3.4285 - 6.857 * k }')
  xdotool mousemove --window "$panel" "$(px "$u")" "$(py "$v")"
  sleep 0.1
  xdotool click 1
  sleep 0.4
}
direction_item() { click_radio_item 105.33333333333333 188.715 34.285 "$1"; }
plane_item() { click_radio_item 119.04733333333333 195.572 20.571 "$1"; }

# Bead 5 dragged; its position afterwards.
drag_bead_5() {  # name of the coordinates file
  run 'load ring.txt'
  run 'close all'
  xdotool mousemove --window "$view" "$(window_x "$(ring_x 5)")" "$(window_y "$(ring_y 5)")"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove_relative -- 20 -20
  sleep 0.25
  xdotool mousemove_relative -- 20 -20
  sleep 0.25
  xdotool mouseup 1
  sleep 0.3
  run "coords $1"
}
bead_5_shift() {  # coordinates file: dx dy of bead 5, "missing" without it
  [ -f "$1" ] || { echo missing; return; }
  awk -v x="$(ring_x 5)" -v y="$(ring_y 5)" '/^Component/ { next } n++ == 5 {
      dx = $1 - x; dy = $2 - y
      printf "%s %s\n", (dx > 1e-4 || dx < -1e-4) ? "moved" : "kept",
        (dy > 1e-4 || dy < -1e-4) ? "moved" : "kept" }' "$1"
}
expect_report() {  # what, line
  grep -qxF -- "$2" "$top/out" || { echo "$1: no line [$2]"; fail=1; }
}

direction_item 1
drag_bead_5 x.txt
plane_item 0
drag_bead_5 xy.txt
direction_item 0
drag_bead_5 none.txt
printf 'exit\n' >&7
exec 7>&-
expect_program_end "$program" "exit" || fail=1

expect_report "the x item" "movement constraints on, no movement in: x direction  "
expect_report "the xy item" "movement constraints on, no movement in: x direction  y direction  "
expect_report "the none item" "movement constraints off"
want() {  # what, got, wanted
  [ "$2" = "$3" ] || { echo "$1: $2, not $3"; fail=1; }
}
want "bead 5 under the x constraint" "$(bead_5_shift x.txt)" "kept moved"
want "bead 5 under the xy constraint" "$(bead_5_shift xy.txt)" "kept kept"
want "bead 5 without a constraint" "$(bead_5_shift none.txt)" "moved moved"
if [ "$fail" -ne 0 ]; then
  for f in *.txt; do echo "---- $f ----"; cat "$f"; done
  report
fi
exit "$fail"
