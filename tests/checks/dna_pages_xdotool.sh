#!/usr/bin/env bash
# The DNA looping display page driven by real clicks (xdotool on a screen of
# its own): with a loaded model, the " arcs" box takes the knot out of the
# view, the " cones" box shows the cone at t0 lit where it stands (the middle
# of the view, as t0 faces the viewer), and the
# "--> Search" and "--> Display" buttons switch the two pages.
set -u
build=${1:?build folder}
fixtures=$(cd "$(dirname "$0")/../fixtures/knots" && pwd)
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo convert
enter_check_folder
cp "$fixtures/dnal_128.k" . || exit 1
start_private_screen
start_panel_program "$build"

sleep 0.5
run 'load dnal_128.k'
run 'scale = 0.3'
run 'panel set CONS 2'
sleep 0.5
read_scales
# A click at panel point x, y, then time for the view to be redrawn.
click_panel() {
  xdotool mousemove --window "$panel" "$(px "$1")" "$(py "$2")" sleep 0.1 mousedown 1 sleep 0.1 \
    mouseup 1
  sleep 0.5
}
# Lit pixels (red above 150, the grey ground is 68) in the middle tenth of
# a picture: the cone at t0 faces the viewer with its base, which the light
# turns to the specular white of its material.
lit_in_middle() {
  convert "$1" -gravity center -crop 10%x10%+0+0 -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 && $3 > 150 { n++ } END { print n + 0 }'
}
# The "Show:" boxes: nine items in a box 54 high from y 157, the top one first.
show_item_y() { awk -v k="$1" 'BEGIN { print 157 + 54 - (k + 0.5) * 6 }'; }

click_panel 7 "$(show_item_y 0)"  # arcs off: nothing drawn
run 'display'
run 'imgout plain.ppm'
plain=$(lit_in_middle plain.ppm)
[ "$plain" -lt 20 ] || complain "the knot or a cone is still drawn in the middle ($plain pixels)"

click_panel 7 "$(show_item_y 3)"  # cones on
run 'display'
run 'imgout cones.ppm'
cones=$(lit_in_middle cones.ppm)
[ "$cones" -gt 200 ] || complain "no lit cone in the middle of the view ($cones pixels)"

click_panel 20 9  # "--> Search"
run 'panel info'
since_mark | grep -q 'subpanel 2$' || complain "\"--> Search\" did not show the search page"
click_panel 20 9  # "--> Display"
run 'panel info'
since_mark | grep -q 'subpanel 4$' || complain "\"--> Display\" did not show the display page"

[ "$fail" -eq 0 ] || { report; exit 1; }
finish_fed_program exit "DNA page checks passed"
