#!/usr/bin/env bash
# Sketch mode in a real view window, driven by xdotool on a screen of its
# own: the level of a clicked bead for each button with and without Shift,
# clicks closer than 10.2 pixels to the last bead ignored, a drag adding a
# bead every 80 pixels, the arena check under Debug; leaving the Sketch
# page closing the component unless the closing edge is blocked (the two
# messages, the component stays open); an under strand crossed under
# another one pushing both beads of the new edge to -alpha - 1.1 close
# (-0.532) and the next dragged bead on the other level; a last component
# of three beads dropped when the page is left. Beads are read with
# `coords FILE`, the rest from standard output under "-nomonitor -echo".
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo
enter_check_folder
start_private_screen
start_fed_program "$build"
out="$top/out"
fail=0
# Lines (exactly, prompts dropped) printed after line $1 of the output.
output_after() { tail -n +$(($1 + 1)) "$out" | sed 's/^\(Quorvane> \)*//'; }
lines_now() { wc -l <"$out"; }
count_after() { output_after "$1" | grep -cxF -- "$2"; }
expect_line() {  # after, line, what
  output_after "$1" | grep -qxF -- "$2" || { echo "$3: no line [$2]"; fail=1; }
}

view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "no view window"
run 'clas = 0'
read -r W H < <(xwininfo -id "$view" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
cx=$((W / 2))
cy=$((H / 2))

# xdotool's click at window pixel (x, y) with button b and optional modifier.
click() {  # x y button [modifier]
  xdotool mousemove --window "$view" "$1" "$2"
  sleep 0.1
  if [ -n "${4:-}" ]; then
    xdotool keydown "$4" click "$3" keyup "$4"
  else
    xdotool click "$3"
  fi
  sleep 0.15
}
# A left drag from (x, y) in n motions of (dx, dy) pixels.
drag() {  # x y dx dy n
  local step
  xdotool mousemove --window "$view" "$1" "$2"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  for step in $(seq 1 "$5"); do
    xdotool mousemove --window "$view" $(($1 + $3 * step)) $(($2 + $4 * step))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.2
}
# Beads of the link as "x y z" lines, component headers dropped.
beads_now() {  # file
  run "coords $1"
  grep -v '^Component' "$1"
}
z_of() { sed -n "$2p" <<<"$1" | awk '{ print $3 }'; }
near() {  # value expected tolerance
  awk -v v="$1" -v e="$2" -v t="$3" 'BEGIN { d = v - e; exit !(d <= t && -d <= t) }'
}
expect_z() {  # beads, line, z, what
  local z
  z=$(z_of "$1" "$2")
  near "${z:-99}" "$3" 0.001 || { echo "$4: z = $z, not $3"; fail=1; }
}

# ---- levels, dedupe and the drag, with the arena check ----
run 'Debug = 1'
mark=$(lines_now)
run 'sketch'
y=$((cy - 150))
click $((cx - 200)) $y 1           # left: under
click $((cx - 120)) $y 2           # middle: over
click $((cx - 40)) $y 3            # right: over
click $((cx + 40)) $y 1 shift      # shift inverts: over
click $((cx + 120)) $y 3 shift     # and under
count_beads() {  # file, expected, what
  local n
  n=$(beads_now "$1" | wc -l)
  [ "$n" -eq "$2" ] || { echo "$3: $n beads, not $2"; fail=1; }
}
count_beads levels.txt 5 "one bead per click"
y=$((cy - 50))
click $((cx - 200)) $y 1
click $((cx - 195)) $((y + 5)) 1   # 7.1 pixels: nothing
click $((cx - 200)) $((y + 10)) 1  # 10 pixels: nothing
click $((cx - 200)) $((y + 11)) 1  # 11 pixels from the last bead: a bead
count_beads dedupe.txt 7 "clicks near the last bead"
y=$((cy + 50))
drag $((cx - 100)) $y 10 0 25     # 250 pixels in steps of 10
b=$(beads_now first.txt)
[ "$(wc -l <<<"$b")" -eq 11 ] || { echo "first drawing: $(wc -l <<<"$b") beads, not 11"; fail=1; }
for k in 1 5 6 7; do expect_z "$b" $k -0.4 "an under bead ($k)"; done
for k in 2 3 4; do expect_z "$b" $k 0.4 "an over bead ($k)"; done
for k in 8 9 10 11; do expect_z "$b" $k -0.4 "a dragged bead ($k)"; done
# The dragged beads lie 80 pixels apart: equal steps in x, none in y.
steps=$(sed -n '8,11p' <<<"$b" | awk 'NR > 1 { printf "%.4f %.4f\n", $1 - x, $2 - y } { x = $1; y = $2 }')
read -r first_step _ <<<"$(head -n 1 <<<"$steps")"
while read -r dx dy; do
  near "$dx" "$first_step" 0.002 && near "$dy" 0 0.002 ||
    { echo "drag steps are not equal: $(tr '\n' ' ' <<<"$steps")"; fail=1; break; }
done <<<"$steps"
# 80 pixels: a quarter of the way from the first bead to the fifth, on the
# same level.
quarter=$(awk -v a="$(sed -n 1p <<<"$b" | awk '{ print $1 }')" -v e="$(sed -n 5p <<<"$b" | awk '{ print $1 }')" \
  'BEGIN { printf "%.4f", (e - a) / 4 }')
near "$first_step" "$quarter" 0.02 || { echo "drag step $first_step, not 80 pixels ($quarter)"; fail=1; }
[ "$(count_after "$mark" "Sketching, checking stuff (new bead) ok.")" -eq 11 ] ||
  { echo "not one arena check per bead"; fail=1; }
grep -q "Failing sketching check" "$out" && { echo "an arena check failed"; fail=1; }
run 'Debug = 0'

# ---- leaving the page: the closing edge would pass through the drawing ----
mark=$(lines_now)
run 'panel set SKETCH'
run 'panel set MAIN'
expect_line "$mark" " *** Can't close component without becoming unsafe!" "blocked closing"
expect_line "$mark" "     Try adding a few beads so there is no obstruction between end points." \
  "blocked closing"
expect_line "$mark" "Auto-splitting disabled, change \`stusplit' to a non-zero value if things get stuck during relaxation." \
  "finishing"
mark=$(lines_now)
run 'close info'
expect_line "$mark" "open 0" "the blocked component"
run 'delete all'

# ---- a crossing: under an under strand, then the other level ----
run 'sketch'
y=$((cy + 100))
click $((cx - 150)) $y 1
click $((cx + 150)) $y 1
click $((cx + 60)) $((y - 150)) 1
click $((cx + 60)) $((y - 60)) 1
drag $((cx - 60)) $((y - 60)) 0 10 17  # down across the first edge, then on
b=$(beads_now crossing.txt)
[ "$(wc -l <<<"$b")" -eq 7 ] || { echo "crossing: $(wc -l <<<"$b") beads, not 7"; fail=1; }
expect_z "$b" 1 -0.4 "the first strand"
expect_z "$b" 2 -0.4 "the first strand"
expect_z "$b" 5 -0.532 "the bead before the crossing"
expect_z "$b" 6 -0.532 "the bead after the crossing"
expect_z "$b" 7 0.4 "the next dragged bead, on the other level"
mark=$(lines_now)
run 'panel set SKETCH'
run 'panel set MAIN'
run 'close info'
expect_line "$mark" "close 0" "the crossing component, closed on leaving"

# ---- a component too short to keep ----
run 'sketch'
click $((cx - 220)) $((cy - 230)) 1
click $((cx - 140)) $((cy - 230)) 1
click $((cx - 140)) $((cy - 180)) 1
mark=$(lines_now)
run 'panel set SKETCH'
run 'panel set MAIN'
grep -qxF "!Last component deleted due to lack of beads." "$top/err" ||
  expect_line "$mark" " *** Last component deleted due to lack of beads." "a short component"
run 'coords short.txt'
[ "$(grep -c '^Component' short.txt)" -eq 1 ] || { echo "the short component was kept"; fail=1; }
[ "$(grep -vc '^Component' short.txt)" -eq 7 ] || { echo "the crossing drawing changed"; fail=1; }

printf 'stop\n' >&7
exec 7>&-
wait "$program"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
if [ "$fail" -ne 0 ]; then
  report
  exit 1
fi
exit 0
