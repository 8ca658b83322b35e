#!/usr/bin/env bash
# The proximity map's window driven by real events (xdotool on a screen of
# its own): it opens with its title at 432 x 432; the pixels at the cell
# centres show the grey heat map of the distances the table holds; a drag
# with Shift or the right button zooms by 2 per 102.2 pixels, with Ctrl or
# the middle button pans (a cell's width moves the picture one cell, as
# `map offset 1 0` does), with
# Alt turns in steps of 15 degrees; a plain drag picks the cell under it,
# whose distance space prints; the arrow keys walk the cursor, Page Up and
# Page Down (and "." and ",") climb to the farthest and nearest neighbour,
# each printing its distance; "m" steps the distance kind; the picture
# follows `ago` and a new link while the window is open; a second open
# resizes it; `map close` destroys the window.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool Xvfb xwininfo import convert
enter_check_folder
cat >six.txt <<'EOF'
0 0 0
2 0 0
2.5 1.5 0.5
1 2.5 1
-0.5 1.5 0.5
-0.5 0.5 2
EOF
cat >other.txt <<'EOF'
0 0 0
3 0 0
3 3 0
1.5 4 0
0 3 0
-1 1.5 1
EOF
start_private_screen
start_fed_program "$build"
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "no view window"
fail=0

run 'verbose = 0'
run 'load six.txt'
run 'map mode beads'
run 'map heatmap 1'
run 'map cldist 6'
run 'map open'
map=$(window_named "^Quorvane Proximity Map$")
[ -n "$map" ] || give_up "no map window"
read -r W H <<<"$(window_size "$map")"
[ "$W $H" = "432 432" ] || complain "map window is $W x $H, not 432 x 432"
N=6
cell=$((W / N))

# The table of distances, as the program prints them.
table() {  # name
  run "map csvout $1"
  [ -f "$1.csv" ] || give_up "no table $1.csv"
}
entry() {  # table, i, j
  awk -F', ' -v i="$2" -v j="$3" 'NR == i + 1 { print $(j + 1) }' "$1.csv"
}
picture() {  # name
  sleep 0.6
  import -window "$map" "$1.png" 2>/dev/null || give_up "no picture of the map"
  convert "$1.png" -depth 8 txt:- >"$1.txt"
}
pixel() {  # picture, x, y from the top left: the red channel
  awk -F'[,:() ]+' -v x="$2" -v y="$3" '$1 == x && $2 == y { print $3; exit }' "$1.txt"
}
centre_x() { echo $((($1 * cell) + cell / 2)); }
centre_y() { echo $((H - ($1 * cell) - cell / 2)); }
# Every cell centre against the grey of its distance (1 - d / 6, clamped).
compare_cells() {  # picture, table, what
  local i j got want bad=0
  for i in $(seq 0 $((N - 1))); do
    for j in $(seq 0 $((N - 1))); do
      got=$(pixel "$1" "$(centre_x "$i")" "$(centre_y "$j")")
      want=$(awk -v d="$(entry "$2" "$i" "$j")" 'BEGIN { t = d / 6; if (t > 1) t = 1; printf "%d", 255 * (1 - t) + 0.5 }')
      if [ -z "$got" ] || [ $((got - want)) -gt 2 ] || [ $((want - got)) -gt 2 ]; then
        bad=$((bad + 1))
        [ "$bad" -le 3 ] && echo "$3: cell ($i, $j) shows $got, not $want"
      fi
    done
  done
  [ "$bad" -eq 0 ] || fail=1
}
press_drag() {  # modifier (or none), button, x0, y0, x1, y1
  xdotool mousemove --window "$map" "$3" "$4"
  sleep 0.2
  [ "$1" = none ] || xdotool keydown "$1"
  xdotool mousedown "$2"
  sleep 0.2
  xdotool mousemove --window "$map" "$5" "$6"
  sleep 0.2
  xdotool mouseup "$2"
  sleep 0.2
  [ "$1" = none ] || xdotool keyup "$1"
  sleep 0.2
}
# The prompt has no newline: a message may follow it on its line.
said() {  # line, expected output
  run "$1"
  since_mark | sed 's/^Quorvane> //' | grep -qxF -- "$2" || complain "[$1] printed [$(since_mark | tr '\n' '|')], not [$2]"
}

# ---- the picture ----
table six
picture start
compare_cells start six "the first picture"

# ---- zoom, pan and rotate ----
for zoom in "shift 1" "none 3"; do
  set -- $zoom
  run 'map untran'
  press_drag "$1" "$2" 100 216 202 216
  said 'map scale' "map scale is 1.997289"
done
run 'map untran'
picture untran
# The picture moved one cell to the right.
expect_moved_one_cell() {  # what
  picture panned
  for i in 1 3 5; do
    for j in 0 2 4; do
      got=$(pixel panned "$(centre_x "$i")" "$(centre_y "$j")")
      want=$(pixel untran "$(centre_x $((i - 1)))" "$(centre_y "$j")")
      [ "$got" = "$want" ] || complain "$1: cell ($i, $j) shows $got, not cell ($((i - 1)), $j)'s $want"
    done
  done
}
for pan in "ctrl 1" "none 2"; do
  set -- $pan
  run 'map untran'
  press_drag "$1" "$2" 100 216 $((100 + cell)) 216
  expect_moved_one_cell "pan [$pan]"
done
run 'map offset 1 0'
expect_moved_one_cell "map offset 1 0"
run 'map untran'
press_drag alt 1 100 216 120 216
said 'map angle' "map angle is 15.000000"
press_drag alt 1 100 216 144 216
said 'map angle' "map angle is 45.000000"
run 'map untran'

# ---- picking and the keys ----
# The picked pair is marked in the view: green wire icosahedra at beads 2
# and 4 and a red line between them; none before the pick. The link itself
# is not drawn, so its tube hides nothing.
greens() {  # picture: pixels of pure green, then of pure red
  convert "$1" -depth 8 txt:- | awk -F'[,:() ]+' 'NR > 1 {
    if ($4 > 200 && $3 < 60 && $5 < 60) g++; if ($3 > 200 && $4 < 60 && $5 < 60) r++ }
    END { print g + 0, r + 0 }'
}
run 'draw nothing'
run 'imgout view_none.png'
read -r green red <<<"$(greens view_none.png)"
[ "$green" -eq 0 ] || complain "the view shows $green green pixels before a cell is picked"
press_drag none 1 "$(centre_x 2)" "$(centre_y 4)" "$(centre_x 2)" "$(centre_y 4)"
run 'imgout view_pair.png'
run 'draw normal'
read -r green red <<<"$(greens view_pair.png)"
[ "$green" -gt 20 ] && [ "$red" -gt 20 ] || complain "the view marks the pair with $green green and $red red pixels"
xdotool windowfocus --sync "$map"
key() {  # key name, cursor i and j it should reach
  before=$(wc -l <"$top/out")
  xdotool key "$1"
  sleep 0.4
  local got
  got=$(since_mark | grep -o 'distance between.*' | tail -n 1)
  [ "$got" = "distance between beads $2 and $3 is $(entry six "$2" "$3")" ] ||
    complain "[$1] printed [$got], not the distance of ($2, $3)"
}
key space 2 4
key Right 3 4
key Up 3 5
key Left 2 5
key Down 2 4
# The farthest and the nearest of the nine cells round the cursor.
neighbour() {  # i, j, up (1) or down (0)
  awk -F', ' -v i="$1" -v j="$2" -v up="$3" -v n="$N" '
    { for (c = 1; c <= NF; c++) d[NR - 1, c - 1] = $c }
    END { first = 1
      for (a = -1; a <= 1; a++) for (b = -1; b <= 1; b++) {
        r = (i + a + n) % n; s = (j + b + n) % n; v = d[r, s] + 0
        if (first || (up ? v > best : v < best)) { best = v; bi = r; bj = s; first = 0 } }
      print bi, bj }' six.csv
}
read -r ui uj <<<"$(neighbour 2 4 1)"
key Page_Up "$ui" "$uj"
read -r vi vj <<<"$(neighbour "$ui" "$uj" 1)"
key period "$vi" "$vj"
read -r di dj <<<"$(neighbour "$vi" "$vj" 0)"
key Page_Down "$di" "$dj"
read -r ei ej <<<"$(neighbour "$di" "$dj" 0)"
key comma "$ei" "$ej"
before=$(wc -l <"$top/out")
xdotool key m
sleep 0.4
since_mark | grep -q "map mode is \`lattice'" || complain "m did not step to the lattice kind"
run 'map mode beads'

# ---- the picture follows the relaxation and a new link ----
run 'ago 300'
table relaxed
cmp -s six.csv relaxed.csv && complain "ago 300 did not move the beads"
picture relaxed
compare_cells relaxed relaxed "after ago 300"
run 'load other.txt'
table other
picture other
compare_cells other other "after loading another link"

# ---- resizing and closing ----
said 'map open 300 200' " *** already opened, resizing"
sleep 0.5
read -r W H <<<"$(window_size "$map")"
[ "$W $H" = "300 200" ] || complain "map open 300 200 left the window $W x $H"
run 'map close'
sleep 0.3
[ -z "$(xdotool search --name '^Quorvane Proximity Map$' 2>/dev/null)" ] || complain "map close left the window"
said 'map close' " *** not opened"

finish_fed_program stop "map window checks passed"
