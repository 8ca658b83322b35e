#!/usr/bin/env bash
# The tangle solver's windows driven by real events: the four views of a
# solution from an unknot to a trefoil (each quarter of the picture holds a
# knot, the left ones ringed), a real click on the upper left "Get" that
# brings that knot into the ordinary view, and the reaction-path tree of
# 6_3 in its own mode with one label box per node and the node count under
# it; a click on an edge there sets up a solve request for that step.
set -u
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/private_screen.sh"
need_tools xdotool xwininfo Xvfb convert python3
enter_check_folder
start_private_screen
start_fed_program "$build"
fail=0
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "the view window did not open"
read -r W H < <(window_size "$view")
[ "${H:-0}" -gt 200 ] || give_up "view window size ${W:-none} x ${H:-none}"

# Counts over a picture (python3, from convert's text dump): the quarters
# holding lit pixels, white ring pixels on the left, label boxes, and the
# white text rows at the bottom.
measure() {
  convert "$1" txt:- | python3 "$here/welkarn_pixels.py" "$2"
}

# Clicks where the pointer is and waits up to 5 s for a line of the output
# after the click matching the pattern.
click_and_wait_for() {
  before=$(wc -l <"$top/out")
  xdotool click 1
  for _ in $(seq 50); do
    tail -n +$((before + 1)) "$top/out" | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# ---- mode 18: the four views and a Get click ----
run 'verbose = 0'
run 'tsolver 1 1 3 1'
since_mark | grep -q "construct Welkarn " || complain "no solve request was sent"
run 'imgout solver.png'
[ -f solver.png ] || give_up "no picture of the solver's views"
quarters=$(measure solver.png quarters)
[ "$quarters" = "4" ] || complain "the solver's views show knots in $quarters quarters, not 4"
rings=$(measure solver.png rings)
[ "${rings:-0}" -gt 0 ] || complain "no ring on the left views"
# The upper left Get: 30 pixels from the left edge, 20 above the middle.
xdotool mousemove --window "$view" 42 $((H / 2 - 26))
sleep 0.3
xdotool mousemove --window "$view" 44 $((H / 2 - 25))
sleep 0.3
click_and_wait_for "More options to control the dynamics" ||
  complain "the Get click did not bring the upper left knot"
run 'information short'
since_mark | grep -q "^1 " || complain "after Get the link is not the one-component upper left knot"

# ---- mode 20: the tree and its node count ----
run 'tsolver rpath 13 5'
since_mark | grep -q "Reaction pathway from N(13/5)" || complain "no reaction path was built"
run 'imgout graph.png'
[ -f graph.png ] || give_up "no picture of the tree"
boxes=$(measure graph.png boxes)
[ "$boxes" = "6" ] || complain "the tree shows $boxes label boxes, not 6"
text=$(measure graph.png bottom_text)
[ "${text:-0}" -gt 20 ] || complain "no node count under the tree"
# The root sits in the middle, its first child 102 pixels to the left.
xdotool mousemove --window "$view" $((W / 2 - 50)) $((H / 2 + 1))
sleep 0.3
xdotool mousemove --window "$view" $((W / 2 - 51)) $((H / 2))
sleep 0.5
click_and_wait_for "construct Welkarn [0-9]*  13 5 3 2 " ||
  complain "a click on the edge to 3/2 sent no solve request for 13/5 and 3/2"

finish_fed_program
