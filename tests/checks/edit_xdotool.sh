#!/usr/bin/env bash
# Edit mode in a real view window, driven by xdotool on a screen of its own
# (no window manager). The relaxation's drag parameter switches edit mode
# on (with tinc 0 nothing moves by itself) and the tool keys are held while
# clicking: a held "d" released before the button deletes at the button's
# release and the default tool returns; delete, cut and split dragged off
# the object do nothing; "u" adds a loop of 8 beads on radius
# 1 / (2 sin(pi/8)); "a" dragged 200 pixels right doubles a cylinder about
# its midpoint; "m" with roisize 2 and roidecay 0.5 moves a ring's bead by
# d, its neighbours by d/2 and the next by d/4; two open chains join when
# an end is dragged within 48 pixels of the other's, and a join across a
# third chain is refused; Ctrl-A with SHIFT-DEL keeps every component,
# Ctrl-A, Ctrl-Z and DEL too, Ctrl-A and DEL delete them all. The grab
# tool's white marker shows around the hovered bead in an `imgout` picture.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
for tool in xdotool Xvfb xwininfo convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
done
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
start_private_screen

awk 'BEGIN { pi = atan2(0, -1)
  for (i = 0; i < 10; i++) printf "%.6f %.6f 0\n", 3 * cos(2 * pi * i / 10), 3 * sin(2 * pi * i / 10) }' >ring.txt

# World point of bead i of the ring, and the midpoint of its cylinder to i + 1.
ring_x() { awk -v i="$1" 'BEGIN { printf "%.6f", 3 * cos(2 * atan2(0, -1) * i / 10) }'; }
ring_y() { awk -v i="$1" 'BEGIN { printf "%.6f", 3 * sin(2 * atan2(0, -1) * i / 10) }'; }
mid_x() { awk -v i="$1" 'BEGIN { p = 2 * atan2(0, -1) / 10; printf "%.6f", 1.5 * (cos(p * i) + cos(p * (i + 1))) }'; }
mid_y() { awk -v i="$1" 'BEGIN { p = 2 * atan2(0, -1) / 10; printf "%.6f", 1.5 * (sin(p * i) + sin(p * (i + 1))) }'; }

move_to() {  # world x, y
  xdotool mousemove --window "$view" "$(window_x "$1")" "$(window_y "$2")"
  sleep 0.25
}
move_by() {  # pixels right, down from the last point
  xdotool mousemove_relative -- "$1" "$2"
  sleep 0.25
}
run() {  # lines for the program, then time for it to run them
  printf '%s\n' "$@"
  sleep 0.6
}
key_down() { xdotool keydown "$1"; sleep 0.2; }
key_up() { xdotool keyup "$1"; sleep 0.2; }
fresh_ring() { run 'load ring.txt' 'close all'; }
# Press at a world point with a tool key held, optional drags, release.
click_with() {  # key, world x, world y
  move_to "$2" "$3"
  key_down "$1"
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
  key_up "$1"
}

{
  run 'scale = 1' 'tinc = 0' 'drag = 1' 'roisize = 2' 'roidecay = 0.5' 'cyl-rad = 0.15' 'bead-radius = 0.15'
  fresh_ring
  run 'go 10000000' 'echo ready'
  view=$(window_named "^Quorvane$")
  [ -n "$view" ] || { echo "no view window" >&2; printf 'stop\n'; exit 1; }
  sleep 1
  read -r W H <<<"$(window_size "$view")"
  echo "$W $H" >"$top/size"
  xdotool windowfocus --sync "$view" 2>/dev/null
  sleep 0.2

  # The grab tool's marker around the hovered bead.
  move_to "$(ring_x 0)" "$(ring_y 0)"
  move_by 1 0
  run 'imgout hover.png'
  sleep 1

  # Held "d" released before the button: the bead goes at the release.
  move_to "$(ring_x 2)" "$(ring_y 2)"
  key_down d
  xdotool mousedown 1
  sleep 0.2
  key_up d
  xdotool mouseup 1
  sleep 0.3
  run 'coords deferred.txt'
  # The default tool is back: a click deletes nothing.
  move_to "$(ring_x 5)" "$(ring_y 5)"
  xdotool click 1
  sleep 0.3
  run 'coords default.txt'

  # Dragged off the object: nothing is deleted, cut or split.
  for k in d s; do
    fresh_ring
    for at in bead cyl; do
      if [ "$at" = bead ]; then move_to "$(ring_x 2)" "$(ring_y 2)"; else move_to "$(mid_x 2)" "$(mid_y 2)"; fi
      key_down "$k"
      xdotool mousedown 1
      sleep 0.2
      move_by 0 -60
      move_to 0 0
      xdotool mouseup 1
      sleep 0.2
      key_up "$k"
    done
    run "coords off_$k.txt" 'close info'
  done
  fresh_ring
  click_with d "$(mid_x 2)" "$(mid_y 2)"
  run 'echo cut' 'close info'
  fresh_ring
  click_with s "$(mid_x 2)" "$(mid_y 2)"
  run 'coords split.txt'

  # Add loop at bead 0.
  fresh_ring
  click_with u "$(ring_x 0)" "$(ring_y 0)"
  run 'coords loop.txt'

  # Length: 200 pixels right doubles cylinder 0.
  fresh_ring
  move_to "$(mid_x 0)" "$(mid_y 0)"
  key_down a
  xdotool mousedown 1
  sleep 0.2
  move_by 100 0
  move_by 100 0
  xdotool mouseup 1
  sleep 0.2
  key_up a
  run 'coords length.txt'

  # Move: bead 5 dragged 40 right and 40 up.
  fresh_ring
  move_to "$(ring_x 5)" "$(ring_y 5)"
  key_down m
  xdotool mousedown 1
  sleep 0.2
  move_by 20 -20
  move_by 20 -20
  xdotool mouseup 1
  sleep 0.2
  key_up m
  run 'coords move.txt'

  # Joins: chain 1 starts 60 pixels right of chain 0's last bead; that bead
  # dragged 30 pixels right. Then the same with a third chain across the gap.
  u=$(awk -v h="$H" 'BEGIN { t = 8 * sin(atan2(1, 1) * 4 / 6) / cos(atan2(1, 1) * 4 / 6); printf "%.6f", 2 * t / h }')
  awk -v u="$u" 'BEGIN { for (i = 0; i < 4; i++) printf "%.6f 0 0\n", i - 3
    print ""; for (i = 0; i < 4; i++) printf "%.6f 0 0\n", 60 * u + i }' >chains.txt
  awk -v u="$u" 'BEGIN { for (i = 0; i < 4; i++) printf "%.6f 0 0\n", i - 3
    print ""; for (i = 0; i < 4; i++) printf "%.6f 0 0\n", 60 * u + i
    print ""; printf "%.6f -1 0\n%.6f 1 0\n", 45 * u, 45 * u }' >blocked.txt
  for f in chains blocked; do
    run "load $f.txt" "open all" "echo join $f"
    move_to 0 0
    key_down m
    xdotool mousedown 1
    sleep 0.2
    move_by 15 0
    move_by 15 0
    xdotool mouseup 1
    sleep 0.2
    key_up m
    run 'close info' "echo joined $f"
  done

  # The selection keys.
  run "load chains.txt" "open all" "echo keys"
  xdotool key ctrl+a shift+Delete
  sleep 0.3
  run 'coords shift_del.txt'
  xdotool key ctrl+a ctrl+z Delete
  sleep 0.3
  run 'coords toggled.txt'
  xdotool key ctrl+a Delete
  sleep 0.3
  run 'echo after delete' 'information' 'echo end' 'stop'
} | env HOME="$top/home" "$build/Quorvane" -stdin -echo -nomonitor >"$top/out" 2>"$top/err"
status=$?

fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
beads_in() { [ -f "$1" ] && grep -vc '^Component' "$1" || echo missing; }
components_in() { [ -f "$1" ] && grep -c '^Component' "$1" || echo missing; }
want() {  # what, got, wanted
  [ "$2" = "$3" ] || { echo "$1: $2, not $3"; fail=1; }
}
want "beads after the deferred delete" "$(beads_in deferred.txt)" 9
want "beads after a click with the default tool" "$(beads_in default.txt)" 9
want "beads after delete and cut dragged off" "$(beads_in off_d.txt)" 10
want "beads after split dragged off" "$(beads_in off_s.txt)" 10
want "beads after a split" "$(beads_in split.txt)" 11
want "components after add loop" "$(components_in loop.txt)" 2
want "beads after add loop" "$(beads_in loop.txt)" 18
if [ -f loop.txt ]; then
  bad=$(awk 'BEGIN { r = 1 / (2 * sin(atan2(0, -1) / 8)) } /^Component/ { c++; next }
    c == 2 { d = sqrt(($1 - 3) ^ 2 + $2 ^ 2 + $3 ^ 2); if (d < r - 1e-3 || d > r + 1e-3) n++ } END { print n + 0 }' loop.txt)
  want "loop beads off the radius" "$bad" 0
fi
if [ -f length.txt ]; then
  got=$(awk -v r=3 'BEGIN { pi = atan2(0, -1); ax = r; ay = 0; bx = r * cos(pi / 5); by = r * sin(pi / 5)
      l0 = sqrt((ax - bx) ^ 2 + (ay - by) ^ 2) }
    /^Component/ { next } { n++; x[n] = $1; y[n] = $2 }
    END { l = sqrt((x[1] - x[2]) ^ 2 + (y[1] - y[2]) ^ 2)
      mx = (x[1] + x[2]) / 2 - (ax + bx) / 2; my = (y[1] + y[2]) / 2 - (ay + by) / 2
      printf "%.3f %.3f %.3f", l / l0, mx, my }' length.txt)
  want "length ratio and midpoint shift" "$got" "2.000 0.000 0.000"
else
  want "length file" missing present
fi
if [ -f move.txt ]; then
  # Displacement of each bead from the ring, in multiples of bead 5's.
  got=$(awk 'BEGIN { pi = atan2(0, -1) } /^Component/ { next }
    { i = n++; dx[i] = $1 - 3 * cos(2 * pi * i / 10); dy[i] = $2 - 3 * sin(2 * pi * i / 10) }
    END { s = dx[5] * dx[5] + dy[5] * dy[5]
      if (s < 0.01) { print "bead 5 did not move"; exit }
      for (i = 0; i < 10; i++) { f = (dx[i] * dx[5] + dy[i] * dy[5]) / s
        o = dx[i] * dy[5] - dy[i] * dx[5]; if (o > 1e-3 || o < -1e-3) f = 99
        if (f < 0.0005 && f > -0.0005) f = 0
        printf "%s%.3f", i ? " " : "", f } }' move.txt)
  want "move shares" "$got" "0.000 0.000 0.000 0.250 0.500 1.000 0.500 0.250 0.000 0.000"
else
  want "move file" missing present
fi
want "components kept by SHIFT-DEL" "$(components_in shift_del.txt)" 2
want "components kept after Ctrl-Z" "$(components_in toggled.txt)" 2
# The printed lines, in order.
expected=(ready "close 0" "close 0" cut "open 0" "join chains" "open 0" "joined chains"
  "join blocked" " *** Not allowing join because it would lead to unsafe position." "open 0" "open 1" "open 2"
  "joined blocked" keys "after delete" "nothing loaded" end)
next=1
for line in "${expected[@]}"; do
  found=$(tail -n "+$next" "$top/out" | grep -nxF -- "$line" | head -n 1 | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "missing from the output after line $((next - 1)): [$line]"
    fail=1
    break
  fi
  next=$((next + found))
done

# The grab tool's marker (its size twice cyl-rad): white pixels in the box
# around bead 0, none in the same box around bead 5.
if [ -f hover.png ] && [ -s "$top/size" ]; then
  read -r W H <"$top/size"
  half=$(awk -v h="$H" 'BEGIN { t = 8 * sin(atan2(1, 1) * 4 / 6) / cos(atan2(1, 1) * 4 / 6)
    printf "%d", 0.3 * h / 2 / t + 3 }')
  white_near() {
    local cx cy
    cx=$(window_x "$1")
    cy=$(window_y "$2")
    convert hover.png -crop "$((2 * half))x$((2 * half))+$((cx - half))+$((cy - half))" +repage txt:- |
      grep -c '#FFFFFF'
  }
  near=$(white_near "$(ring_x 0)" "$(ring_y 0)")
  far=$(white_near "$(ring_x 5)" "$(ring_y 5)")
  [ "$near" -gt 5 ] || { echo "hovered bead: $near white pixels"; fail=1; }
  [ "$far" -eq 0 ] || { echo "bead not hovered: $far white pixels"; fail=1; }
else
  echo "no picture while hovering"
  fail=1
fi

if [ "$fail" -ne 0 ]; then
  [ -f hover.png ] && cp hover.png "${QV_PICTURE_FOLDER:-$build/tests}/edit_hover.png" 2>/dev/null
  for f in *.txt; do echo "---- $f ----"; cat "$f"; done
  echo "---- output ----"
  grep -v '^panel colour' "$top/out"
  echo "---- errors ----"
  cat "$top/err"
  exit 1
fi
cp hover.png "${QV_PICTURE_FOLDER:-$build/tests}/edit_hover.png" 2>/dev/null
exit 0
