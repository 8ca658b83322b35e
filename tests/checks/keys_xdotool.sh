#!/usr/bin/env bash
# Real key events on the program's own windows (xdotool on a screen of its
# own, no window manager): lines typed into the command window with the
# editing keys, the history, the 99-character limit, function keys with and
# without shift, Home, End twice (full screen and back, read by xwininfo);
# `go 30` relaxing in glutMainLoop's idle calls; a bindkey binding that runs
# on release in the view window and ends with the return to the normal mode; Esc in the view
# window ending the program. The messages are read from "-log" afterwards.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
for tool in xdotool Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
done
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
start_private_screen
# A ring of 12 beads for the relaxation in glutMainLoop's idle calls.
awk 'BEGIN { pi = atan2(0, -1)
  for (i = 0; i < 12; i++) printf "%.6f %.6f 0\n", 3 * cos(2 * pi * i / 12), 3 * sin(2 * pi * i / 12) }' >ring.txt

env HOME="$top/home" "$build/Quorvane" -log >"$top/out" 2>"$top/err" &
program=$!
command_window=$(window_named "Quorvane Command Window")
view_window=$(window_named "^Quorvane$")
if [ -z "$command_window" ] || [ -z "$view_window" ]; then
  echo "the windows did not open"
  kill "$program" 2>/dev/null
  cat "$top/out" "$top/err"
  exit 1
fi
sleep 0.5  # the memo scripts replayed after start-up

in_window() {
  xdotool windowfocus --sync "$1"
  sleep 0.1
}
# Types text (xdotool's own spelling of keys after it), then Return.
line() {
  xdotool type --delay 5 "$1"
  shift
  [ $# -gt 0 ] && xdotool key --delay 20 "$@"
  xdotool key Return
  sleep 0.15
}

in_window "$command_window"
line "echo abd" BackSpace c                        # echo abc
line "cho first" ctrl+a e                          # echo first
line "" Up                                         # echo first again
line "echo keep" Left Left Left Left ctrl+k        # echo
line "echo dropped" ctrl+u
line "echo deXl" Left Left ctrl+d ctrl+e e t e     # echo delete
line "echo abcd" Delete                            # echo abc
xdotool type --delay 2 "echo $(printf 'x%.0s' $(seq 100))"
xdotool key Return
sleep 0.2
line 'function 2 "echo plain F2"'
line 'function s 2 "echo shifted F2"'
xdotool key F2 shift+F2
sleep 0.2
line "trx = 3"
xdotool key Home
sleep 0.1
line "parameters trx"
# End twice: full screen, then the window as it was.
view_size() {
  xwininfo -id "$view_window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
before_end=$(view_size)
xdotool key End
sleep 0.5
after_one_end=$(view_size)
xdotool key End
sleep 0.5
after_two_ends=$(view_size)
line "load ring.txt"
line "iteration = 0"
line "go 30"
sleep 3  # thirty idle calls, with room for a loaded machine
line "parameters iteration"
line 'bindkey q "echo q released"'
line "echo before press"
in_window "$view_window"
xdotool keydown q
sleep 0.2
in_window "$command_window"
line "echo after press"
in_window "$view_window"
xdotool keyup q
sleep 0.2
in_window "$command_window"
line "echo after release"
line "idlefunc"
in_window "$view_window"
xdotool key q
sleep 0.2
in_window "$command_window"
line "echo bindings off"
in_window "$view_window"
xdotool key Escape

fail=0
expect_program_end "$program" "Esc in the view window" || fail=1

[ "$after_one_end" = "1280x1024" ] || { echo "one End: view $after_one_end, not full screen"; fail=1; }
[ "$after_two_ends" = "$before_end" ] || { echo "two Ends: view $after_two_ends, not $before_end"; fail=1; }

# What the log must show, in this order, line for line.
prompt="Quorvane> "
expected=(
  "${prompt}echo abc" "abc"
  "${prompt}echo first" "first"
  "${prompt}echo first" "first"
  "${prompt}echo " ""
  "${prompt}"
  "${prompt}echo delete" "delete"
  "${prompt}echo abc" "abc"
  "${prompt}echo $(printf 'x%.0s' $(seq 94))" "$(printf 'x%.0s' $(seq 94))"
  "plain F2" "shifted F2"
  "${prompt}parameters trx" "trx = 0.000000"
  "${prompt}parameters iteration" "iteration = 30"
  "${prompt}echo before press" "before press"
  "${prompt}echo after press" "after press"
  "q released"
  "${prompt}echo after release" "after release"
  "${prompt}idlefunc"
  "${prompt}echo bindings off" "bindings off"
)
log="$top/work/QVput.log"
next=1
for want in "${expected[@]}"; do
  found=$(tail -n "+$next" "$log" 2>/dev/null | grep -nxF -- "$want" | head -n 1 | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "missing from the log after line $((next - 1)): [$want]"
    fail=1
    break
  fi
  next=$((next + found))
done
for unwanted in "dropped" "keep" "q released"; do
  count=$(grep -cxF -- "$unwanted" "$log")
  limit=0
  [ "$unwanted" = "q released" ] && limit=1  # once: on the release, not the press, not after idlefunc
  [ "$count" -le "$limit" ] || { echo "[$unwanted] came $count times"; fail=1; }
done
if [ "$fail" -ne 0 ]; then
  echo "---- log ----"
  cat "$log"
  echo "---- output ----"
  cat "$top/out"
  echo "---- errors ----"
  cat "$top/err"
fi
[ "$fail" -eq 0 ] || exit 1

# Esc in the command window ends the program as well.
env HOME="$top/home" "$build/Quorvane" >"$top/out2" 2>"$top/err2" &
program=$!
command_window=$(window_named "Quorvane Command Window")
[ -n "$command_window" ] || { echo "the command window did not open"; kill "$program" 2>/dev/null; cat "$top/out2" "$top/err2"; exit 1; }
sleep 0.5
in_window "$command_window"
xdotool key Escape
expect_program_end "$program" "Esc in the command window" || exit 1
