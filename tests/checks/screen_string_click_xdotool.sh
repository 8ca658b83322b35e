#!/usr/bin/env bash
# A boxed screen string runs its command when a real left click goes down
# and up on it; a click beside the box and a click while the strings are
# hidden run nothing.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool xwininfo Xvfb
enter_check_folder
start_private_screen
start_fed_program "$build"
fail=0
clicks() { grep -cxF "string clicked" "$top/out"; }
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "the view window did not open"
run 'nstring 40 40 Clickme 0 "echo string clicked"'
read -r h < <(xwininfo -id "$view" | awk '/Height:/ { print $2 }')
[ "${h:-0}" -gt 100 ] || give_up "view window height ${h:-none}"
# Window y 45 from the bottom lies inside the box (30 to 60).
inside_y=$((h - 45))
click_view_at 45 "$inside_y"
[ "$(clicks)" -eq 0 ] || { echo "a click on a hidden string ran its command"; fail=1; }
run 'special +vwts'
click_view_at 300 "$inside_y"
[ "$(clicks)" -eq 0 ] || { echo "a click beside the box ran its command"; fail=1; }
click_view_at 45 "$inside_y"
ran=0
for _ in $(seq 50); do
  [ "$(clicks)" -eq 1 ] && { ran=1; break; }
  sleep 0.1
done
[ "$ran" -eq 1 ] || { echo "the click at (45, $inside_y) on the string ran nothing"; fail=1; }
finish_fed_program
