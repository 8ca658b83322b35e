#!/usr/bin/env bash
# A real press in the view while the spin plane is shown starts the plane's
# adjustment: a loaded surface, which a spin only projects, is spun anew
# from the knot after the press; with the plane hidden a press changes
# nothing.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool xwininfo Xvfb
enter_check_folder
start_private_screen
start_fed_program "$build"
fail=0
respins() { grep -c "Respinning" "$top/out"; }
press_at() { xdotool mousemove --window "$view" "$1" "$2" sleep 0.2 click 1 sleep 0.5; }
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "the view window did not open"
run 'torus 2 3 60'
run 'splane 0 30'
run 'spin'
run 'ssave spun'
run 'sload spun.4ds'
run 'Debug = 1'
run 'special -spin'
press_at 150 150
run 'spin'
[ "$(respins)" -eq 0 ] || { echo "a press with the spin plane hidden let the loaded surface be respun"; fail=1; }
run 'special +spin'
press_at 150 150
run 'spin'
[ "$(respins)" -eq 1 ] || { echo "a press with the spin plane shown did not start its adjustment"; fail=1; }
finish_fed_program
