#!/usr/bin/env bash
# The lattice engine's panel page driven by real clicks (xdotool on a
# screen of its own): the first bfacf command builds the page once; the
# fine z slider takes clicks up to the critical fugacity 0.2134 and
# ignores them above it; pressing run with nothing loaded complains once
# and leaves the button at "run"; with a knot loaded run starts the idle
# stepping (the iteration count grows) and a second press stops it (the
# count stands still); the occupied sites show as points of their colour.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo convert
enter_check_folder
start_private_screen
start_panel_program "$build" view
said() {  # line, expected output line
  run "$1"
  since_mark | sed 's/^\(Quorvane> \)*//' | grep -qxF -- "$2" ||
    complain "[$1] printed [$(since_mark | tr '\n' '|')], not [$2]"
}

sleep 0.5
run 'verbose = 0'
run 'bfacf z 0.1'
run 'panel set bfacf 0'
sleep 1.5  # the page's own scripts come 0.1 to 0.4 s after it is built
read_scales
click_at() {  # panel u, v
  xdotool mousemove --window "$panel" "$(px "$1")" "$(py "$2")" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
  sleep 0.4
}
drag() {  # panel u0, v0 to u1, v1
  xdotool mousemove --window "$panel" "$(px "$1")" "$(py "$2")" sleep 0.1 mousedown 1 sleep 0.1
  xdotool mousemove --window "$panel" "$(px "$3")" "$(py "$4")" sleep 0.1
  xdotool mousemove --window "$panel" "$(px "$3")" "$(py "$4")" sleep 0.1 mouseup 1
  sleep 0.4
}
iteration_now() { run 'parameters iteration'; since_mark | grep -o 'iteration = [0-9]*' | tail -n 1 | sed 's/.* //'; }
colour_pixels() {  # picture, colour
  convert "$1" -depth 8 txt:- | grep -ci "$2"
}
z_now() { run 'bfacf z'; since_mark | sed -n 's/^\(Quorvane> \)*z = //p' | head -n 1; }

# ---- built once: a second command adds nothing ----
run 'panel info'
page=$(since_mark | grep -v 'mark [0-9]')
[ "$(printf '%s\n' "$page" | grep -c 'over critical value')" -eq 1 ] || complain "the page is not there once"
run 'bfacf info'
run 'panel info'
[ "$(since_mark | grep -v 'mark [0-9]')" = "$page" ] || complain "a second bfacf command changed the page"

# ---- the fine z slider (4, 30, 152 by 10): the thumb, 8 wide, runs from
# x = 5 (z = 0) to x = 102 (z = 0.2134) ----
fine_y=35
run 'bfacf z 0.05'
drag 31.7 "$fine_y" 80 "$fine_y"
z1=$(z_now)
awk -v z="$z1" 'BEGIN { exit !(z > 0.12 && z < 0.19) }' || complain "dragging the fine slider below critical gave z = $z1"
run 'bfacf z 0.3'
drag 101 "$fine_y" 40 "$fine_y"
z2=$(z_now)
[ "$z2" = "0.300000000000" ] || complain "the fine slider above critical changed z to $z2"

# ---- run with nothing loaded ----
run_x=45.5 run_y=118
mark_line=$(wc -l <"$top/out")
click_at "$run_x" "$run_y"
complaints=$(tail -n +$((mark_line + 1)) "$top/out" | grep -c "nuthin' loaded in BFACF engine")
[ "$complaints" -eq 1 ] || complain "run with nothing loaded complained $complaints times"
tail -n +$((mark_line + 1)) "$top/out" | grep -q "bfacf run" && complain "run with nothing loaded ran bfacf run"

# ---- run and stop a trefoil ----
run 'bfacf load 3_1'
run 'bfacf z 0.2'
run 'special +bfacf'
mark_line=$(wc -l <"$top/out")
click_at "$run_x" "$run_y"
tail -n +$((mark_line + 1)) "$top/out" | grep -q "bfacf run" || complain "the run button did not run bfacf run"
sleep 1.5
it1=$(iteration_now)
sleep 1.5
it2=$(iteration_now)
[ -n "$it1" ] && [ -n "$it2" ] && [ "$it2" -gt "$it1" ] || complain "running: iteration $it1 then $it2"
click_at "$run_x" "$run_y"
sleep 0.5
it3=$(iteration_now)
sleep 1
it4=$(iteration_now)
[ "$it3" = "$it4" ] || complain "stopped: iteration $it3 then $it4"

# ---- the site points: the knot's item of the Show radio (4, 126.715, 6
# items of 6.857) hides the knot, whose beads would cover its sites ----
run 'bfacf load 3_1'  # back at the origin: a run wanders off the view
click_at 7.4 164.43
run 'imgout sites.ppm'
points=$(colour_pixels sites.ppm "#FFCC99")
[ "$points" -ge 24 ] || complain "only $points pixels in the occupied colour"
[ "$(colour_pixels sites.ppm "#99CCFF")" -eq 0 ] || complain "empty sites drawn with only occupied ones shown"
run 'bfacf show empty'
run 'imgout nosites.ppm'
[ "$(colour_pixels nosites.ppm "#FFCC99")" -eq 0 ] || complain "occupied sites drawn with only empty ones shown"
[ "$(colour_pixels nosites.ppm "#99CCFF")" -ge 1000 ] || complain "too few empty sites drawn"

finish_fed_program stop "bfacf panel checks passed"
