#!/usr/bin/env bash
# The Welkarn zoo driven by real clicks (xdotool on a screen of its own).
# With A/B = 2/4 the pair is refused and "Solve" asks nothing. The R page's
# first "Load Zoo" fills a 5 x 5 grid of the knot table; a click on the top
# left cell prints its caption, sets A/B to the table's first fraction 3/1
# and re-checks the pair, so "Solve" now reaches the solver. The f1/g1 zoo
# reads dozo's first window and a pick there does not solve; "Find Now" asks
# for the neighbours of 3/1, and a pick in that zoo (and "next") solves. The picture of the open zoo shows a knot
# in the top left cell. A build without the Welkarn pages skips (77).
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo convert
enter_check_folder
start_private_screen
start_panel_program "$build" view

sleep 0.5
read_scales
# Waits up to 20 s for a line with this text among what came after line $2.
wait_for_text() {
  for _ in $(seq 200); do
    tail -n +$(($2 + 1)) "$top/out" | grep -qF "$1" && return 0
    sleep 0.1
  done
  return 1
}

run 'panel set welkarn 2'
run 'panel info'
if ! since_mark | grep -q "^BUTTON Load Zoo/Load Zoo at (108.0, 253.0)"; then
  end_fed_program exit
  echo "no Welkarn pages in this build"
  exit 77
fi
run 'tsolver 2 4 3 1'
mark=$(wc -l <"$top/out")
click_panel_box 4 103 35 10  # Solve
run 'echo after solve'
tail -n +$((mark + 1)) "$top/out" | grep -q "^construct Welkarn" && complain "Solve ran with A/B = 2/4"

# ---- the zoo of the knot table for A/B ----
mark=$(wc -l <"$top/out")
click_panel_box 108 253 48 10
wait_for_text "Click on a knot to set A and B values." "$mark" || give_up "the zoo did not finish loading"
sleep 0.5
read -r W H < <(window_size "$view")
import -window "$view" zoo.png 2>/dev/null || xwd -id "$view" | convert xwd:- zoo.png
# The top left cell (a fifth of each side) holds the trefoil's orange tube.
lit=$(convert zoo.png -crop "$((W / 5))x$((H / 5))+0+0" -depth 8 txt:- |
  awk -F'[(),]' 'NR > 1 && $3 > 150 && $4 > 80 && $5 < 80 { n++ } END { print n + 0 }')
[ "$lit" -gt 500 ] || complain "the top left cell shows no knot ($lit lit pixels)"
mark=$(wc -l <"$top/out")
click_view_at $((W / 10)) $((H / 10))
wait_for_text "0: 3_1*   3/1" "$mark" || complain "the pick printed no caption of 3_1"

# ---- the pair is valid again: Solve reaches the solver, Find Now asks about 3/1 ----
mark=$(wc -l <"$top/out")
click_panel_box 4 103 35 10
# The request carries A, B, Z, V, f1, g1, f2, g2 after the handshake.
wait_for_text "construct Welkarn $(printf '%u' 0x5157b17e)  3 1 3 1 0 1 " "$mark" ||
  complain "Solve did not ask for A/B = 3/1 after the pick"
# ---- the f1/g1 zoo: dozo's first window, its first cell the unlink 0/1 ----
mark=$(wc -l <"$top/out")
click_panel_box 108 185 48 10
wait_for_text "25 fractions read" "$mark" || complain "dozo's list was not read"
wait_for_text "Click on a knot to set f1 and g1 values." "$mark" || give_up "the f1/g1 zoo did not load"
sleep 0.5
mark=$(wc -l <"$top/out")
click_view_at $((W / 10 * 3)) $((H / 10))  # the second cell: 1/1
sleep 0.5
run 'echo after f1/g1'
tail -n +$((mark + 1)) "$top/out" | grep -q "^construct Welkarn" && complain "an f1/g1 pick ran the solver"

# ---- Find Now: the neighbours of 3/1, a pick sets Z/V and solves at once ----
run 'panel set welkarn 3'
mark=$(wc -l <"$top/out")
click_panel_box 4 217 48 10
wait_for_text "construct RudeVozodura $(printf '%u' 0x2d7e0a91) 3 1 " "$mark" ||
  complain "Find Now did not ask about 3/1"
wait_for_text "Click on a knot to set Z and V values." "$mark" || give_up "the distance-1 zoo did not load"
sleep 0.5
mark=$(wc -l <"$top/out")
click_view_at $((W / 10)) $((H / 10))
# Its one neighbour is the unknot 1/1; f1/g1 is the 1/1 picked above.
wait_for_text "construct Welkarn $(printf '%u' 0x5157b17e)  3 1 1 1 1 1 " "$mark" ||
  complain "a distance-1 pick did not solve for Z/V = 1/1"
# "next" wraps round the one-knot list and solves again.
mark=$(wc -l <"$top/out")
click_panel_box 128.8 99 27.2 10
wait_for_text "construct Welkarn" "$mark" || complain "next did not pick again"

finish_fed_program exit "Welkarn zoo checks passed"
