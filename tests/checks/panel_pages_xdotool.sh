#!/usr/bin/env bash
# Real clicks and typing on the control panel's pages (xdotool on a screen
# of its own, no window manager), at the widgets' places in panel units
# turned into pixels through `winfo': pixel x = u / x scale, pixel y =
# height - v / y scale. Under "-echo" the lines the widgets run show:
# Torus twice (the next 64), Rand ("zoo"), Torus again (from the start,
# another action came between), each waiting for its zoo to load; the Cons tab (the page's entry text); N
# and M typed into their value boxes with auto set giving ntor 76, seen in
# the line "create" runs; the Export tab
# and objout; on the Computations page (set by `panel set comp', it has no
# tab) an information button six times (the hint the first five only) and
# the projection radio's "x".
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

mkfifo "$top/in"
env HOME="$top/home" "$build/Quorvane" -stdin -nomonitor -echo <"$top/in" \
  >"$top/out" 2>"$top/err" &
program=$!
exec 7>"$top/in"
out="$top/out"
fail=0
report() {
  echo "---- output ----"; cat "$out"
  echo "---- errors ----"; cat "$top/err"
}
give_up() {
  echo "$1"
  exec 7>&-
  kill "$program" 2>/dev/null
  report
  exit 1
}

# The output after line $1, without the prompts in front of echoed lines.
output_after() { tail -n +$(($1 + 1)) "$out" | sed 's/^\(Quorvane> \)*//'; }
# Waits up to 5 s for a line (exactly) among the output after line $1;
# prints its number.
wait_for_line() {
  local after=$1 line=$2 found
  for _ in $(seq 100); do
    found=$(output_after "$after" | grep -nxF -m 1 -- "$line" | cut -d: -f1)
    [ -n "$found" ] && { echo $((after + found)); return 0; }
    sleep 0.05
  done
  return 1
}
lines_now() { wc -l <"$out"; }
# Counts a line (exactly) among the output after line $1.
count_after() { output_after "$1" | grep -cxF -- "$2"; }
expect_line() {  # after, line, what
  wait_for_line "$1" "$2" >/dev/null || { echo "$3: no line [$2]"; fail=1; }
}

panel=$(window_named "^Quorvane Control Panel$")
[ -n "$panel" ] || give_up "the panel window did not open"
# The colour scheme of the start-up script comes 0.2 s after the window.
wait_for_line 0 "panel colour blab #ffffff" >/dev/null || give_up "the start-up scheme did not run"
printf 'winfo\n' >&7
wait_for_line 0 "winfo" >/dev/null || give_up "winfo did not run"
for _ in $(seq 100); do
  grep -q "^cpanel:" "$out" && break
  sleep 0.05
done
# cpanel:  ID = 2, size = (428, 825), orig = (x, y), min = (0.00, 0.00), max = (160.00, 308.44).
read -r width height min_x min_y max_x max_y < <(grep -m 1 "^cpanel:" "$out" |
  sed 's/.*size = (\([0-9]*\), \([0-9]*\)).*min = (\([-0-9.]*\), \([-0-9.]*\)), max = (\([-0-9.]*\), \([-0-9.]*\)).*/\1 \2 \3 \4 \5 \6/')
[ -n "${max_y:-}" ] || give_up "no cpanel line from winfo"

# The pixel of panel point (u, v), inside the window.
pixel_of() {
  awk -v u="$1" -v v="$2" -v w="$width" -v h="$height" -v x0="$min_x" -v y0="$min_y" \
    -v x1="$max_x" -v y1="$max_y" 'BEGIN {
      printf "%d %d\n", (u - x0) * w / (x1 - x0), h - (v - y0) * h / (y1 - y0) }'
}
# A press and release at panel point (u, v).
click_at() {
  local px py
  read -r px py < <(pixel_of "$1" "$2")
  xdotool mousemove --window "$panel" "$px" "$py" sleep 0.05 mousedown 1 sleep 0.05 mouseup 1
}
# The middle of a box given as x, y, width, height in panel units.
click_box() { click_at "$(awk -v x="$1" -v w="$3" 'BEGIN { print x + w / 2 }')" \
  "$(awk -v y="$2" -v h="$4" 'BEGIN { print y + h / 2 }')"; }
# Clicks, then waits for the line it runs.
click_for_line() {  # what, line, box...
  local what=$1 line=$2 mark
  shift 2
  mark=$(lines_now)
  click_box "$@"
  expect_line "$mark" "$line" "$what"
}
sleep 0.3  # the first drawing of the panel

# ---- Main page: Torus, Torus, Rand, Torus ----
# Each starts a zoo, which loads silently: the next click waits for the
# loading to end (up to 30 s), so that its lines show.
zoo_click() {  # what, line, box...
  local what=$1 before_click found=""
  before_click=$(lines_now)
  click_for_line "$@"
  for _ in $(seq 6); do  # wait_for_line waits 5 s at a time
    found=$(wait_for_line "$before_click" " ----> Click on a knot to load it. <----") && break
  done
  [ -n "$found" ] || { echo "$what: the zoo did not finish loading"; fail=1; }
}
torus=(125.049 243.820 14.757 10)
mark=$(lines_now)
zoo_click "Torus" "zoo torus 1 8" "${torus[@]}"
zoo_click "Torus again" "zoo torus 65 8" "${torus[@]}"
zoo_click "Rand" "zoo" 2.718 243.820 14.757 10
zoo_click "Torus after Rand" "zoo torus 1 8" "${torus[@]}"
[ "$(count_after "$mark" "First 64 torus knots in order of crossing number.")" -eq 2 ] ||
  { echo "Torus: the first 64 not announced twice"; fail=1; }
[ "$(count_after "$mark" "Torus knots #65 to #128 in order of crossing number.")" -eq 1 ] ||
  { echo "Torus again: the next 64 not announced once"; fail=1; }

# ---- the Cons tab: the lower row on the Main page ----
tab_w=$(awk -v m="$max_x" 'BEGIN { print m / 7 }')
tab_h=$(awk -v t="$tab_w" 'BEGIN { print 0.875 * t / 2 }')
lower_tab_y=$(awk -v m="$max_y" -v t="$tab_h" 'BEGIN { print m - 2 * t }')
tab_x() { awk -v k="$1" -v t="$tab_w" 'BEGIN { print k * t }'; }
click_for_line "the Cons tab" " *** Constructions page" "$(tab_x 3)" "$lower_tab_y" "$tab_w" "$tab_h"

# ---- Constructions: N 4 and M 6 typed, auto set gives ntor 76 ----
# The value box of a narrow-label slider 74 wide: 2 + track (74 - 4 - 20 -
# 10.2) from its left, 20 wide, the slider's height less 2.
type_into_slider() {  # slider x, y, text
  local px py
  read -r px py < <(pixel_of "$(awk -v x="$1" 'BEGIN { print x + 2 + 39.8 + 10 }')" \
    "$(awk -v y="$2" 'BEGIN { print y + 5 }')")
  xdotool mousemove --window "$panel" "$px" "$py" sleep 0.05 click --repeat 2 --delay 60 1
  sleep 0.1
  xdotool key --delay 20 BackSpace BackSpace BackSpace type --delay 20 "$3"
  xdotool key Return
  sleep 0.1
}
xdotool windowfocus --sync "$panel"
type_into_slider 4 241 4
type_into_slider 82 241 6
click_for_line "create" "torus 4 6 76" 30 263 16.18 10

# ---- the Export tab and objout ----
# A tab runs no line: the page's objects listed by `panel info' show it.
click_box "$(tab_x 5)" "$lower_tab_y" "$tab_w" "$tab_h"
sleep 0.1
mark=$(lines_now)
printf 'panel info\n' >&7
for _ in $(seq 100); do
  tail -n +$((mark + 1)) "$out" | grep -q "^BUTTON objout/" && break
  sleep 0.05
done
tail -n +$((mark + 1)) "$out" | grep -q "^BUTTON objout/" || { echo "the Export tab: no objout listed"; fail=1; }
mark=$(lines_now)
click_box 4 179 22 10
expect_line "$mark" "objout" "objout"
expect_line "$mark" "*** Executed command \`objout'. Use this command on the command line for more options (see manual)." "objout"

# ---- Computations: "length" six times, the projection's x ----
mark=$(lines_now)
printf 'panel set comp\n' >&7
expect_line "$mark" "panel set comp" "panel set comp"
sleep 0.2
mark=$(lines_now)
for _ in 1 2 3 4 5 6; do
  before=$(lines_now)
  click_box 4 253 22 10
  wait_for_line "$before" "length" >/dev/null || { echo "length: no line"; fail=1; break; }
done
[ "$(count_after "$mark" "length")" -eq 6 ] || { echo "length: not run six times"; fail=1; }
hints=$(count_after "$mark" "Clicking that button is equivalent to entering \`length' into the Command Window")
[ "$hints" -eq 5 ] || { echo "length: the hint $hints times, not 5"; fail=1; }
# The radio " x| y| z| view" at (134, 189.572), 27.428 high: x is the top
# item, its marker centred half an item (6.857) in from the left and top.
mark=$(lines_now)
click_at 137.4285 213.572
expect_line "$mark" " *** crossing (xing) projection set to an orthogonal projection in the x direction (to the yz plane)." "the projection radio"

finish_fed_program
