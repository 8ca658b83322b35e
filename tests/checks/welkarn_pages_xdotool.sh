#!/usr/bin/env bash
# The Welkarn pages of the control panel driven by real clicks (xdotool on a
# screen of its own). Reached through the page's own "-->" buttons, each
# page shows its labels; pages come back with the same objects however often
# they are entered (and `tsolver' adds none); "relax inside" sets up the
# inside masses; "auto set" off reports the slider; on the examples page a
# button without its file does nothing, while "126" loads rpath126.k and
# switches to the X page.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo
enter_check_folder
start_private_screen
start_panel_program "$build"

sleep 0.5
read_scales
# The visible objects `panel info' lists, one line each.
objects() {
  run 'panel info'
  since_mark | grep -E '^(BUTTON|SLIDER|RADIO BUTTON) '
}
# The current page and subpanel as "PANEL SUBPANEL".
shown_page() {
  run 'panel info'
  since_mark | sed -n 's/^Current control panel is \([0-9]*\), subpanel \([0-9]*\)$/\1 \2/p'
}
has_label() {  # listing, text, page name
  grep -qF "BUTTON $2/$2 at" <<<"$1" || complain "the $3 page shows no [$2]"
}

run 'torus 2 3 30'
run 'save rpath126.k'
run 'delete all'

# ---- Dyna through its button on the first subpanel ----
run 'panel set welkarn'
click_panel_box 108 4 48 10
[ "$(shown_page)" = "512 2" ] || complain "--> Welkarn-Dyna showed [$(shown_page)], not 512 2"
dyna=$(objects)
for text in "Welkarn-Dyna" "using parameters:" "Sphere radius (Welkarn-X only)"; do
  has_label "$dyna" "$text" Dyna
done
grep -qF "BUTTON relax inside/stop relaxing at" <<<"$dyna" || complain "no relax inside button"
grep -qF "RADIO BUTTON  auto set at" <<<"$dyna" || complain "no auto set box"
click_panel_box 4 263 48 10
[ "$(parameter walindex)" = "101" ] || complain "relax inside left walindex at $(parameter walindex)"
[ "$(parameter wall)" = "on" ] || complain "relax inside left the wall off"
# The box's marker: an 8 x 8 square at (4, 131).
before=$(wc -l <"$top/out")
click_panel_box 4 131 8 8
tail -n +$((before + 1)) "$top/out" | grep -q "Sphere radius will be set to slider value" ||
  complain "auto set off said nothing"

# ---- R and X, then every page again ----
run 'panel set welkarn 2'
r_page=$(objects)
for text in "Welkarn-R" "Enter first knot, N(A/B)" "Enter second knot, N(Z/V)" "zoo mode" \
  "Buttons below will be moved to view window:"; do
  has_label "$r_page" "$text" R
done
[ "$(grep -c "BUTTON Load Zoo/Load Zoo" <<<"$r_page")" = "4" ] || complain "the R page has no four Load Zoo"
grep -qF "BUTTON   ---  /Solve at" <<<"$r_page" || complain "no Solve on the R page"
run 'panel set welkarn 3'
x_page=$(objects)
for text in "Welkarn-X" "Find all knots of distance 1 from above knot" "Previous reaction paths:" \
  "Optional: Enter second knot, N(Z/V)" "dist graph"; do
  has_label "$x_page" "$text" X
done
[ "$(grep -c "BUTTON ---/---" <<<"$x_page")" = "6" ] || complain "the X page has no six memo buttons"
run 'tsolver option'
for subpanel in 1 2 3; do
  run "panel set welkarn $subpanel"
  again=$(objects)
  case $subpanel in
    1) first=$dyna ;;
    2) first=$r_page ;;
    3) first=$x_page ;;
  esac
  [ "$again" = "$first" ] || complain "subpanel $subpanel shows other objects the second time"
done

# ---- examples through the X page's button ----
click_panel_box 82 24 74 10
[ "$(shown_page)" = "512 16" ] || complain "--> examples showed [$(shown_page)], not 512 16"
examples=$(objects)
for text in "Welkarn-X examples" "3D reaction paths up to Nth knot" "Shortest paths"; do
  has_label "$examples" "$text" examples
done
[ "$(grep -c "^BUTTON " <<<"$examples")" -ge 68 ] || complain "the examples page lacks buttons"
# "011" (no file) at (4, 249), "126" the fifth of the second row at (128.8, 235).
click_panel_box 4 249 27.2 10
run 'information short'
since_mark | grep -q "^nothing loaded" || complain "the disabled 011 button loaded something"
click_panel_box 128.8 235 27.2 10
run 'information short'
since_mark | sed 's/^\(Quorvane> \)*//' | grep -q "^1 30 " || complain "126 did not load rpath126.k"
[ "$(shown_page)" = "512 8" ] || complain "the load did not switch to the X page"
run 'panel set welkarn 4'
[ "$(grep -c "Adding Welkarn-X examples panel objects." "$top/out")" = "1" ] ||
  complain "the examples page was built more than once"
[ "$(objects)" = "$examples" ] || complain "the examples page shows other objects the second time"

finish_fed_program exit "Welkarn page checks passed"
