#!/usr/bin/env bash
# The Celtic knotting page in the real program (xdotool on a screen of its
# own): `panel set Sketch 1` shows the page, the editor's scale 1.5 comes in
# and the view's own comes back on leaving; a scale set in the editor is
# there again on the next visit; the example buttons show on the page clear
# of its widgets; a real click on the page's " auto diagram" box and the R
# key in the view window both switch the automatic diagram (R says so);
# Esc released in the view window ends the program with status 0.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb
enter_check_folder
start_private_screen
fail=0

start_fed_program "$build"
panel=$(window_named "^Quorvane Control Panel$")
view=$(window_named "^Quorvane$")
[ -n "$panel" ] && [ -n "$view" ] || give_up "the windows did not open"

expect() {  # what, got, wanted
  [ "$2" = "$3" ] || { echo "$1: [$2], not [$3]"; fail=1; }
}
# Sends a key to the view window and waits up to 5 s for a text it prints
# (after a prompt, perhaps).
key_says() {
  local from
  from=$(wc -l <"$top/out")
  xdotool key --window "$view" "$1"
  for _ in $(seq 50); do
    tail -n +$((from + 1)) "$top/out" | grep -qF "$2" && return 0
    sleep 0.1
  done
  return 1
}

outer=$(parameter scale)
run "panel set Sketch 1"
run "panel info"
since_mark | grep -qx "Current control panel is 4, subpanel 2" ||
  { echo "the Celtic subpanel is not shown"; fail=1; }
for widget in "RADIO BUTTON  primary grid at (4.0, 203.0)" "BUTTON diagram/diagram at" \
  "SLIDER  ncircum at" "BUTTON copy to arena/copy to arena at" "BUTTON grid 5x3/grid 5x3 at (100.0, 52.0)"; do
  since_mark | grep -qF "$widget" || { echo "no [$widget] on the page"; fail=1; }
done
expect "the editor's scale" "$(parameter scale)" 1.500000

# The page's objects and the examples do not overlap.
run "panel info"
since_mark | awk '/ at \(/ && / panel 4,/ {
    s = $0; sub(/.* at \(/, "", s); gsub(/[(),]/, " ", s); split(s, f, " ")
    if (f[3] < 0) next                      # labels have no size
    x[n] = f[1]; y[n] = f[2]; w[n] = f[4]; h[n] = f[5]; name[n] = $0; n++ }
  END { for (i = 0; i < n; i++) for (j = i + 1; j < n; j++)
          if (x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] && y[j] < y[i] + h[i])
            print "overlap: " name[i] " / " name[j] }' >"$top/overlaps"
[ -s "$top/overlaps" ] && { cat "$top/overlaps"; fail=1; }

run "scale = 2.5"
run "panel set Main"
expect "the view's scale back" "$(parameter scale)" "$outer"
run "panel set Sketch 1"
expect "the remembered scale" "$(parameter scale)" 2.500000

# A real click on the " auto diagram" box turns the automatic diagram off;
# R in the view turns it on again and says so.
read_scales
xdotool mousemove --window "$panel" "$(px 100)" "$(py 242)"
sleep 0.1
xdotool click 1
sleep 0.3
xdotool windowfocus --sync "$view" 2>/dev/null
sleep 0.1
key_says R "Auto complete turned on." ||
  { echo "R after the click did not turn the diagram on"; fail=1; }
key_says R "Auto complete turned off." || { echo "R did not turn the diagram off"; fail=1; }

# Esc ends the program on its release.
xdotool key --window "$view" Escape
exec 7>&-
expect_program_end "$program" "Esc in the Celtic editor" || fail=1
[ "$fail" -eq 0 ] || report
exit "$fail"
