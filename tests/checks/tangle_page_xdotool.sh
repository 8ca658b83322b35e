#!/usr/bin/env bash
# The Tangle calculator page driven by real clicks (xdotool on a screen of
# its own): shown, it puts the view in the stack display, so each key
# reports the tangle count at verbose 4; "3", "!" and "#" leave one tangle,
# "<-- create" adds the slider's integer 1, "*" and "N" close the product
# into the link N(1/6 + 1), one component of 54 beads; the view shows the
# stack while the page is shown, and leaving the page ends the display.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo convert
enter_check_folder
start_private_screen
start_panel_program "$build"

sleep 0.5
run 'tgas = 0'
run 'panel set tc'
sleep 0.5
read_scales
run 'verbose = 4'
# A key's box starts at (x, y) and is 13.333 by 8.240 panel units.
press_key() {  # what, x, y, tangles after
  local mark
  mark=$(wc -l <"$top/out")
  xdotool mousemove --window "$panel" "$(px "$(awk -v x="$2" 'BEGIN { print x + 6.6 }')")" \
    "$(py "$(awk -v y="$3" 'BEGIN { print y + 4.1 }')")" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
  for _ in $(seq 50); do
    tail -n +$((mark + 1)) "$top/out" | grep -q "number of tangles = $4" && return 0
    sleep 0.1
  done
  complain "the key $1 did not leave $4 tangles: [$(tail -n +$((mark + 1)) "$top/out" | tr '\n' '|')]"
}
press_key 3 38.666 260.111 1
press_key ! 4 161.669 2
press_key '#' 4 196.150 1
run 'imgout grid.ppm'
# The one tangle fills the whole window: its beads' orange in the middle
# third, where the sum of two 3 tangles has its crossings.
orange=$(convert grid.ppm -gravity center -crop 33%x33%+0+0 -depth 8 txt:- |
  awk -F'[(),]' 'NR > 1 && $3 > 150 && $4 > 80 && $5 < 80 { n++ } END { print n + 0 }')
[ "$orange" -gt 500 ] || complain "the stack display shows no beads in the middle ($orange pixels)"
# "<-- create" (125.333, 247.871) makes the slider's integer, 1 by default.
xdotool mousemove --window "$panel" "$(px 140)" "$(py 252)" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
sleep 0.5
press_key '*' 21.333 196.150 1
press_key N 4 144.428 0
run 'verbose = 0'
run 'information short'
link=$(since_mark | sed 's/^\(Quorvane> \)*//' | awk 'NF > 10 { print $1, $2 }' | head -n 1)
[ "$link" = "1 54" ] || complain "N closed [$link] (components, beads), not [1 54]"

# Leaving the page ends the stack display: a key's operator still runs,
# but no longer reports the count.
run 'panel set main'
run 'verbose = 4'
run 'tangle 1,'
since_mark | grep -q "number of tangles" && complain "the stack display outlived the page"
run 'verbose = 0'

finish_fed_program exit "tangle page checks passed"
