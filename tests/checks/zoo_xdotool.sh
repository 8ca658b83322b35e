#!/usr/bin/env bash
# The knot zoo in a real view window, driven by xdotool on a screen of its
# own (no window manager). `zoo torus 1 4` loads 16 torus knots silently,
# then prompts; its picture (imgout) shows an orange knot inside every
# cell and the background in the margins between them. A click in the
# strip right of the grid is ignored; a click on cell 2 loads T(2, 3) with
# 24 beads and gives scale and cyl-rad back. A catalogue zoo's cell loads
# the same knot as `knot number`. A full random torus zoo (160 cells)
# finishes. A click during loading stops it: the cells after stay empty
# and a click on one of them is ignored. An arrow key in the view, and a key
# typed in the command window, end the loading too, with the messages back
# and the sizes as they were.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo convert
enter_check_folder
start_private_screen
start_fed_program "$build"
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "no view window"
fail=0

# Waits up to $2 seconds for a line of the output matching the pattern $1
# after line $before.
wait_for() {
  local pattern=$1 seconds=${2:-20}
  for _ in $(seq $((seconds * 10))); do
    tail -n +$((before + 1)) "$top/out" | grep -q -- "$pattern" && return 0
    sleep 0.1
  done
  return 1
}
# Starts a zoo and waits for loading to end by itself.
zoo_loaded() {
  before=$(wc -l <"$top/out")
  printf '%s\n' "$1" >&7
  wait_for "Click on a knot to load it" "${2:-20}" || give_up "[$1] did not finish loading"
}
click_at() {  # window pixel x, y from the top left
  xdotool mousemove --window "$view" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}
# The answers land in variables: `run` keeps its marker count in this shell.
count_beads() {  # $beads: components and beads
  run information
  beads=$(since_mark | sed -n 's/.*Number of components = \([0-9]*\), *Number of beads = \([0-9]*\).*/\1 \2/p')
}
read_parameter() {  # $value
  run "parameters $1"
  value=$(since_mark | sed -n "s/^$1 = //p" | head -n 1)
}
expect_parameter() {  # name, value, what
  read_parameter "$1"
  [ "$value" = "$2" ] || complain "$1 $3: [$value], not $2"
}
# The cells of a picture (rows x columns) that show fewer than $5 orange
# pixels (red high, blue low: the first component's lit colour), on one
# line, after the count of orange pixels in the margins (the $4 pixels at
# each side of a cell) and the strips past the grid.
picture_cells() {  # picture rows columns margin minimum
  convert "$1" txt:- | awk -F'[,:() ]+' -v rows="$2" -v cols="$3" -v m="$4" -v min="$5" '
    NR == 1 { cw = int($5 / cols); ch = int($6 / rows); next }
    { x = $1; y = $2; r = $3; g = $4; b = $5
      if (!(r > 150 && b < 90 && g > 50 && g < 220)) next
      c = int(x / cw); k = int(y / ch)
      if (c >= cols || k >= rows) { outside++; next }
      if (x % cw < m || x % cw >= cw - m || y % ch < m || y % ch >= ch - m) outside++
      count[k * cols + c]++ }
    END { printf "%d\n", outside
          for (i = 0; i < rows * cols; i++) if (count[i] < min) printf "%d ", i
          printf "\n" }'
}
# Sets $outside and $empty for a picture.
look_at() {
  { read -r outside; read -r empty; } < <(picture_cells "$@")
}
size_of_view() {
  xwininfo -id "$view" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}

run 'verbose = 0'
run 'scale = 0.6'
run 'cyl-rad = 0.3'
read -r W H <<<"$(size_of_view)"

# ---- a torus zoo: its picture, a click outside, a pick ----
zoo_loaded 'zoo torus 1 4'
run 'echo loaded'
since_mark | grep -qx loaded || complain "messages stay silent after loading"
run 'imgout torus_zoo.png'
[ -f torus_zoo.png ] || give_up "no picture of the zoo"
margin=$(awk -v w="$W" -v h="$H" 'BEGIN { a = int(0.05 * w / 4); b = int(0.05 * h / 4); print (a < b ? a : b) }')
look_at torus_zoo.png 4 4 "$margin" 300
[ -z "$empty" ] || complain "torus zoo cells without a knot: $empty"
[ "$outside" -eq 0 ] || complain "$outside orange pixels in the margins"
count_beads
before_pick=$beads
cell_w=$((W / 4)) cell_h=$((H / 4))
if [ $((cell_w * 4)) -lt "$W" ]; then
  click_at $((W - 1)) $((cell_h / 2))  # the strip right of the grid
  count_beads
  [ "$beads" = "$before_pick" ] || complain "a click right of the grid loaded [$beads]"
  expect_parameter scale 0.350000 "after a click right of the grid (the zoo ended)"
fi
click_at $((cell_w * 2 + cell_w / 2)) $((cell_h / 2))
count_beads
[ "$beads" = "1 24" ] || complain "cell 2 gave [$beads], not T(2, 3) with 24 beads"
expect_parameter scale 0.600000 "after the pick"
expect_parameter cyl-rad 0.300000 "after the pick"
click_at $((cell_w / 2)) $((cell_h / 2))
count_beads
[ "$beads" = "1 24" ] || complain "a click after the pick loaded [$beads]"

# ---- a catalogue zoo: cell 5 is entry 6 ----
zoo_loaded 'zoo 1 4'
run 'imgout catalogue_zoo.png'
look_at catalogue_zoo.png 4 4 0 300
[ -z "$empty" ] || complain "catalogue zoo cells without a knot: $empty"
click_at $((cell_w + cell_w / 2)) $((cell_h + cell_h / 2))
count_beads
picked=$beads
expect_parameter scale 0.600000 "after the catalogue pick"
run 'knot number 6'
count_beads
[ "$beads" = "$picked" ] && [ -n "$picked" ] || complain "cell 5 gave [$picked], entry 6 is [$beads]"

# ---- a full random torus zoo finishes ----
zoo_loaded 'zoo torus 0 10 16' 90
run 'imgout random_zoo.png'
look_at random_zoo.png 10 16 0 40
[ -z "$empty" ] || complain "random torus zoo cells without a knot: $empty"
click_at 5 5
expect_parameter scale 0.600000 "after the random zoo's pick"

# ---- loading stopped by a click; cells never loaded ----
# 1600 torus knots, more beads the further on: far too many to load before
# the click, the arrow or the key that stops them.
big='zoo torus 1 40 40'
before=$(wc -l <"$top/out")
printf '%s\n' "$big" >&7
sleep 0.5
click_at 5 5
wait_for "Click on a knot to load it" 10 || give_up "a click did not stop the loading"
run 'imgout stopped_zoo.png'
look_at stopped_zoo.png 40 40 0 1
case " $empty " in
  *" 1599 "*) ;;
  *) complain "the stopped zoo's last cell shows a knot" ;;
esac
count_beads
loaded_before=$beads
click_at $((W - W / 80)) $((H - H / 80))  # the last cell, never loaded
count_beads
[ "$beads" = "$loaded_before" ] || complain "a click on a cell never loaded loaded [$beads]"
expect_parameter scale 0.350000 "after a click on a cell never loaded (the zoo ended)"
click_at $((W / 80)) $((H / 80))
count_beads
[ "$beads" = "1 15" ] || complain "cell 0 of the stopped zoo gave [$beads], not T(1, 1)"
expect_parameter scale 0.600000 "after the stopped zoo's pick"

# ---- loading ended by an arrow key in the view ----
printf '%s\n' "$big" >&7
sleep 0.5
xdotool key --window "$view" Left
sleep 0.3
run 'echo after the arrow'
since_mark | grep -qx "after the arrow" || complain "messages stay silent after an arrow ended the loading"
expect_parameter scale 0.600000 "after an arrow"
expect_parameter cyl-rad 0.300000 "after an arrow"
count_beads
after_arrow=$beads
click_at $((W / 32)) $((H / 32))
count_beads
[ "$beads" = "$after_arrow" ] || complain "a click after the arrow still picked [$beads]"

end_fed_program stop

# ---- loading ended by a key typed in the command window (its messages in the log) ----
cd "$top/work" && mkdir -p typed && cd typed || exit 1
rm -f "$top/in"
mkfifo "$top/in"
env HOME="$top/home" "$build/Quorvane" -stdin -log <"$top/in" >"$top/typed_out" 2>"$top/typed_err" &
program=$!
exec 7>"$top/in"
printf '%s\n' 'verbose = 0' 'scale = 0.6' >&7
command_window=$(window_named "Quorvane Command Window")
[ -n "$command_window" ] || give_up "no command window"
sleep 1
printf 'zoo torus 1 40 40\n' >&7
sleep 0.5
xdotool windowfocus --sync "$command_window"
xdotool type --delay 5 "x"
sleep 0.3
printf '%s\n' 'echo after the typed key' 'parameters scale' 'stop' >&7
exec 7>&-
expect_program_end "$program" "stop" || fail=1
log=QVput.log
grep -qx "after the typed key" "$log" || complain "messages stay silent after a typed key ended the loading"
grep -q "scale = 0.600000$" "$log" || complain "scale after a typed key: $(grep '^scale' "$log")"

for picture in torus_zoo catalogue_zoo random_zoo stopped_zoo; do
  cp "$top/work/$picture.png" "${QV_PICTURE_FOLDER:-$build/tests}/zoo_$picture.png" 2>/dev/null
done
if [ "$fail" -ne 0 ]; then
  report
  echo "---- log of the typed key ----"
  cat "$log" 2>/dev/null
  exit 1
fi
exit 0
