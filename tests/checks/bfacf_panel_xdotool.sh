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
start_fed_program "$build"
panel=$(window_named "^Quorvane Control Panel$")
[ -n "$panel" ] || give_up "no panel window"
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "no view window"
fail=0
complain() { echo "$1"; fail=1; }
said() {  # line, expected output line
  run "$1"
  since_mark | sed 's/^\(Quorvane> \)*//' | grep -qxF -- "$2" ||
    complain "[$1] printed [$(since_mark | tr '\n' '|')], not [$2]"
}

sleep 0.5
run 'verbose = 0'
run 'panel set bfacf 0'
run 'bfacf z 0.1'
run 'panel set bfacf 0'
read_scales
click_at() {  # panel u, v
  xdotool mousemove --window "$panel" "$(px "$1")" "$(py "$2")" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
  sleep 0.4
}
z_now() { run 'bfacf z'; since_mark | sed -n 's/^\(Quorvane> \)*z = //p' | head -n 1; }

# ---- built once: a second command adds nothing ----
run 'panel info'
page=$(since_mark | grep -v '^mark ')
[ "$(printf '%s\n' "$page" | grep -c 'over critical value')" -eq 1 ] || complain "the page is not there once"
run 'bfacf info'
run 'panel info'
[ "$(since_mark | grep -v '^mark ')" = "$page" ] || complain "a second bfacf command changed the page"

# ---- the fine z slider (4, 30, 152 wide, track 23 .. 132 of it) ----
fine_y=35
run 'bfacf z 0.05'
click_at 120 "$fine_y"
z1=$(z_now)
awk -v z="$z1" 'BEGIN { exit !(z > 0.06 && z <= 0.2134) }' || complain "the fine slider below critical gave z = $z1"
run 'bfacf z 0.3'
click_at 60 "$fine_y"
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
mark_line=$(wc -l <"$top/out")
click_at "$run_x" "$run_y"
tail -n +$((mark_line + 1)) "$top/out" | grep -q "bfacf run" || complain "the run button did not run bfacf run"
sleep 1.5
it1=$(parameter iteration)
sleep 1.5
it2=$(parameter iteration)
[ -n "$it1" ] && [ -n "$it2" ] && [ "$it2" -gt "$it1" ] || complain "running: iteration $it1 then $it2"
click_at "$run_x" "$run_y"
sleep 0.5
it3=$(parameter iteration)
sleep 1
it4=$(parameter iteration)
[ "$it3" = "$it4" ] || complain "stopped: iteration $it3 then $it4"

# ---- the occupied sites as points ----
run 'bfacf show occupied'
run 'special +bfacf'
run 'draw nothing'
run 'imgout sites.ppm'
points=$(convert sites.ppm -depth 8 txt:- | grep -ci "#FFCC99")
[ "$points" -ge 24 ] || complain "only $points pixels in the occupied colour"
run 'bfacf show empty'
run 'imgout nosites.ppm'
points=$(convert nosites.ppm -depth 8 txt:- | grep -ci "#FFCC99")
[ "$points" -eq 0 ] || complain "$points pixels in the occupied colour with only empty sites shown"

printf 'stop\n' >&7
exec 7>&-
expect_program_end "$program" "stop" || fail=1
if [ "$fail" -ne 0 ]; then
  report
  exit 1
fi
echo "bfacf panel checks passed"
