#!/usr/bin/env bash
# The help window on a screen of its own (xdotool, no window manager), fed
# from standard input: `help NAME` and `help popup FILE` open "Quorvane Help"
# sized and centred by the line count and the widest line; a long file shows
# "More...." at the bottom; a drag scrolls the text; the close button lights
# under the pointer and gets a red frame when the pointer nears the top-left
# corner; F1 writes "whatsnew.dat", and with handoff F2 runs its function
# key; a click on the close button and `help popup close` each close the
# window and leave the program running; an empty file opens none.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
for tool in xdotool xwininfo import convert Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
done
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work/help"
cd "$top/work" || exit 1
program=""
start_private_screen
trap 'exec 3>&- 2>/dev/null; kill $program $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$top"' EXIT

# 400 lines, all empty but lines 1 and 41; and a 70-character line for `help wide`.
awk 'BEGIN { for (i = 1; i <= 400; i++) print (i == 1 || i == 41) ? "XXXXXXXXXXXXXXXXXXXXXXXX" : "" }' >long.txt
printf '%s\n' "$(printf 'w%.0s' $(seq 70))" "second line" >help/wide.txt

mkfifo input
env HOME="$top/home" "$build/Quorvane" -stdin -echo -nomonitor <input >"$top/out" 2>"$top/err" &
program=$!
exec 3>input
send() {
  printf '%s\n' "$1" >&3
}

fail=0
problem() {
  echo "$1"
  fail=1
}
# The ids of the help windows, waiting up to five seconds for one other than $1.
help_window() {
  local ids=""
  for _ in $(seq 50); do
    ids=$(xdotool search --name '^Quorvane Help$' 2>/dev/null | grep -vx -- "${1:-none}")
    [ -n "$ids" ] && break
    sleep 0.1
  done
  echo "$ids"
}
# True once no help window (or not the one of id $1) is left, waiting up to five seconds.
help_window_gone() {
  for _ in $(seq 50); do
    [ -z "$(xdotool search --name '^Quorvane Help$' 2>/dev/null | grep -x -- "${1:-.*}")" ] && return 0
    sleep 0.1
  done
  return 1
}
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }'
}
grab() {
  sleep 0.4
  import -window "$window" "$top/$1.png" 2>>"$top/import"
}
# "R G B" at (x, y) of a picture.
pixel() {
  convert "$top/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}
# Pixels of the text colour (1, 0.7, 0.5) in a box WxH+X+Y of a picture.
text_pixels() {
  convert "$top/$1.png" -crop "$2" -depth 8 txt:- 2>/dev/null | grep -cE '\(255,17[89],12[78]\)'
}

send "help wide"
window=$(help_window)
if [ -z "$window" ]; then
  echo "help wide opened no help window"
  cat "$top/out" "$top/err"
  exit 1
fi
# 70 characters of 8 pixels and 10; two lines of 15 and 50; centred on 1280 x 1024.
[ "$(place "$window")" = "570x80+355+472" ] || problem "help wide: $(place "$window"), not 570x80+355+472"

send "help popup long.txt"
old=$window
window=$(help_window "$old")
[ "$(echo "$window" | wc -w)" -eq 1 ] || { echo "not one new help window: [$window]"; exit 1; }
help_window_gone "$old" || problem "the first help window stayed open"
# The narrowest width, and the screen's height less 65.
[ "$(place "$window")" = "487x959+396+32" ] || problem "400 lines: $(place "$window"), not 487x959+396+32"

# Baselines at 15 + 15 k; "More...." at 930 beside the button (rows 944 to 945 are the
# button's fill, 950 lies in the frame the corner warning draws).
grab long
[ "$(text_pixels long 192x14+4+2)" -gt 20 ] || problem "line 1 not shown at the top"
[ "$(text_pixels long 192x14+4+602)" -gt 20 ] || problem "line 41 not shown 600 pixels lower"
[ "$(text_pixels long 64x14+4+918)" -gt 20 ] || problem "no More.... at the bottom of a long text"
[ "$(pixel long 243 943)" = "255 153 102" ] || problem "close button $(pixel long 243 943), not 255 153 102"
[ "$(pixel long 243 949)" = "51 51 102" ] || problem "below the button $(pixel long 243 949), not the background"

# Dragging up 600 pixels brings line 41 to the top.
xdotool mousemove --window "$window" 100 700 mousedown 1 sleep 0.1 \
  mousemove --window "$window" 100 400 sleep 0.1 mousemove --window "$window" 100 100 sleep 0.1 mouseup 1
grab dragged
[ "$(text_pixels dragged 192x14+4+2)" -gt 20 ] || problem "after the drag no line at the top"
[ "$(text_pixels dragged 192x14+4+602)" -eq 0 ] || problem "after the drag line 41 is still 600 pixels down"
[ "$(text_pixels dragged 64x14+4+918)" -gt 20 ] || problem "after the drag no More.... though 300 lines remain"

xdotool mousemove --window "$window" 243 930
grab hover
[ "$(pixel hover 243 943)" = "255 204 153" ] || problem "close button under the pointer $(pixel hover 243 943), not 255 204 153"

xdotool mousemove --window "$window" 80 80 sleep 0.1 mousemove --window "$window" 50 50
grab corner
[ "$(pixel corner 243 949)" = "255 0 0" ] || problem "no red frame while the pointer nears the corner: $(pixel corner 243 949)"
[ "$(pixel corner 243 943)" = "255 153 102" ] || problem "close button away from the pointer $(pixel corner 243 943)"

xdotool windowfocus --sync "$window"
sleep 0.1
xdotool key F1
sleep 0.4
[ "$(cat "$top/home/.Quorvane/whatsnew.dat" 2>/dev/null)" = "10" ] || problem "F1 wrote no whatsnew.dat holding 10"

xdotool mousemove --window "$window" 243 930 sleep 0.1 click 1
help_window_gone || problem "a click on the close button left the window open"

# With handoff the window's special keys run what they run elsewhere.
send 'function 2 "echo F2 handed on"'
send "help popup long.txt handoff"
window=$(help_window)
[ -n "$window" ] || problem "help popup opened no window the second time"
xdotool windowfocus --sync "$window"
sleep 0.1
xdotool key F2
sleep 0.4
send "help popup close"
help_window_gone || problem "help popup close left the window open"
# An empty file is found and opens nothing.
: >empty.txt
send "help popup empty.txt"
send "echo after empty"
for _ in $(seq 50); do
  grep -qxF "after empty" "$top/out" && break
  sleep 0.1
done
sleep 0.3
[ -z "$(xdotool search --name '^Quorvane Help$' 2>/dev/null)" ] || problem "an empty file opened a window"
send "echo still running"
send "stop"
exec 3>&-
wait "$program"
status=$?
[ "$status" -eq 0 ] || problem "exit status $status"

grep -qxF " *** Use the \`close window' button to close the help window." "$top/out" ||
  problem "no corner warning printed"
[ "$(grep -cF 'gadget' "$top/out")" -eq 0 ] || problem "the warning speaks of the gadget"
grep -qxF "Not showing \`What's New' upon next startup." "$top/out" || problem "F1 printed nothing"
grep -qxF "still running" "$top/out" || problem "closing the help window ended the program"
grep -qxF "F2 handed on" "$top/out" || problem "F2 was not handed on"
grep -qF "Can't open" "$top/out" && problem "a file was not found"
if [ "$fail" -ne 0 ]; then
  echo "---- output ----"
  cat "$top/out"
  echo "---- errors ----"
  cat "$top/err" "$top/import" 2>/dev/null
  [ -n "${QV_PICTURE_FOLDER:-}" ] && cp "$top"/*.png "$QV_PICTURE_FOLDER"/ 2>/dev/null
fi
exit "$fail"
