#!/usr/bin/env bash
# Started with -sstereo, the control panel shows inside the view window from
# the start: its translucent dark backdrop in the lower left corner, two
# pixels a panel unit, over the background; its first drawing schedules the
# stereo set-up script, which runs. A right drag of 300 pixels that starts
# on the panel doubles it about the pressed point (xdotool on a screen of
# its own, pixels read from a grab of the screen).
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool xwininfo Xvfb import convert
enter_check_folder
start_private_screen

mkfifo "$top/in"
env HOME="$top/home" "$build/Quorvane" -sstereo -stdin -echo -nomonitor <"$top/in" \
  >"$top/out" 2>"$top/err" &
program=$!
exec 7>"$top/in"
fail=0
printf 'background = rgbi:16/48/96\n' >&7
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "the view window did not open"
sleep 0.5
read -r x y w h < <(xwininfo -id "$view" | awk '/Absolute upper-left X:/ { x = $4 }
  /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
  END { print x, y, w, h }')
[ "${h:-0}" -gt 700 ] && [ "${w:-0}" -gt 700 ] || give_up "view window $w x $h"

grab() { import -window root "$top/screen.ppm" 2>/dev/null; }
# "R G B" of the last grab at a point of the view counted from its lower left.
pixel() {
  convert "$top/screen.ppm" -crop "1x1+$((x + $1))+$((y + h - 1 - $2))" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}
# 0.6 of the backdrop's blue (0, 0, 64) over 0.4 of the background, to within 3.
is_backdrop() {
  local r g b
  read -r r g b <<<"$1"
  [ -n "$b" ] && [ $((r - 6)) -le 3 ] && [ $((6 - r)) -le 3 ] && [ $((g - 19)) -le 3 ] &&
    [ $((19 - g)) -le 3 ] && [ $((b - 77)) -le 3 ] && [ $((77 - b)) -le 3 ]
}
expect() {  # what, point x, point y, backdrop|background
  local seen
  seen=$(pixel "$2" "$3")
  if [ "$4" = backdrop ]; then
    is_backdrop "$seen" || { echo "$1: ($seen) is not the panel's backdrop"; fail=1; }
  else
    [ "$seen" = "16 48 96" ] || { echo "$1: ($seen) is not the background"; fail=1; }
  fi
}

# Grabs until the point shows the backdrop (a busy machine draws late).
grab_until_backdrop() {
  for _ in $(seq 25); do
    grab
    is_backdrop "$(pixel "$1" "$2")" && return 0
    sleep 0.2
  done
}

grab_until_backdrop 300 10
# 160 x 308.4 panel units at 2 pixels each from the corner.
expect "inside the panel" 300 10 backdrop
expect "inside the panel, top" 10 600 backdrop
expect "right of the panel" 340 10 background
expect "above the panel" 10 640 background

# Pressed at panel point (50, 50), 300 pixels to the right: 4 pixels a unit,
# the panel's corner at (-100, -100).
xdotool mousemove $((x + 100)) $((y + h - 1 - 100)) sleep 0.2 mousedown 3 sleep 0.1 \
  mousemove $((x + 250)) $((y + h - 1 - 100)) sleep 0.1 \
  mousemove $((x + 400)) $((y + h - 1 - 100)) sleep 0.2 mouseup 3
grab_until_backdrop 530 10
expect "the doubled panel" 530 10 backdrop
expect "right of the doubled panel" 560 10 background
expect "the doubled panel, high up" 10 700 backdrop

end_fed_program
grep -qxF 'tfunc .1 <tolvek_sstereo.qvs' "$top/out" ||
  { echo "the stereo set-up script was not scheduled"; fail=1; }
grep -qxF 'panel set disp' "$top/out" || { echo "the stereo set-up script did not run"; fail=1; }
finish_check
