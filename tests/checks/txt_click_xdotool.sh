#!/usr/bin/env bash
# Text objects with commands run them when a real left click goes down and
# up inside their box (through the view's mouse callback): one near the
# bottom left, one anchored to the top right edge, one right aligned. A
# click just outside each box, a press inside released outside, and a click
# while the texts are hidden run nothing.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool xwininfo Xvfb
enter_check_folder
start_private_screen
start_fed_program "$build"
fail=0
count() { grep -cxF "$1 clicked" "$top/out"; }
# Waits (up to 5 s) until the command of name has run n times in all.
expect_count() {
  for _ in $(seq 50); do
    [ "$(count "$1")" -eq "$2" ] && return 0
    sleep 0.1
  done
  echo "$3: $1 ran $(count "$1") times, not $2"
  fail=1
}
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "the view window did not open"
read -r W H < <(window_size "$view")
[ "${H:-0}" -gt 100 ] || give_up "view window height ${H:-none}"
run 'txt on'
# Helvetica 12: margins of 5 pixels left, right and below, 12 above.
run 'txt 40 40 Clickme "echo low clicked"'
run 'txt -100 -40 Corner "echo corner clicked"'
run 'txt right'
run 'txt 300 40 Righty "echo right clicked"'
run 'txt list'
# The low box spans x 35 to 40 + width + 5 and y 35 to 52 from the bottom.
click_view_at 45 $((H - 45))
expect_count low 1 "a click inside the low box"
click_view_at 45 $((H - 60))
click_view_at 25 $((H - 45))
expect_count low 1 "clicks above and left of the low box"
# The corner box starts 100 pixels left of the right edge, its text line
# 40 pixels below the top.
click_view_at $((W - 95)) 35
expect_count corner 1 "a click inside the corner box"
click_view_at $((W - 110)) 35
click_view_at $((W - 95)) 20
expect_count corner 1 "clicks left of and above the corner box"
# The right-aligned text ends at x 300.
click_view_at 295 $((H - 45))
expect_count right 1 "a click inside the right-aligned box"
click_view_at 310 $((H - 45))
expect_count right 1 "a click right of the right-aligned box"
# Down inside, up outside: no click.
xdotool mousemove --window "$view" 45 $((H - 45)) sleep 0.2 mousedown 1 sleep 0.2 \
  mousemove --window "$view" 200 $((H - 200)) sleep 0.2 mouseup 1 sleep 0.5
expect_count low 1 "a press inside released outside"
run 'txt off'
click_view_at 45 $((H - 45))
expect_count low 1 "a click while the texts are hidden"
run 'txt on'
click_view_at 45 $((H - 45))
expect_count low 2 "a click after the texts are shown again"
finish_fed_program
