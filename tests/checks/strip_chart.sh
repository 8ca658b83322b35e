#!/usr/bin/env bash
# The strip chart as a person sees it: white axes from the origin, 200
# pixels up and along to the window's edge, over the background; its
# scale shortens the vertical axis; off hides it; the lattice engine's
# lengths drawn as a line above the axis; reset hides it. Read back from
# pictures imgout writes. Needs a display (label gl); without one it skips.
set -u
build=${1:?build folder}
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"
  exit 77
fi
command -v identify >/dev/null 2>&1 || { echo "missing identify (see .ci/packages.sh)"; exit 1; }
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
fail=0
complain() {
  echo "$*"
  fail=1
}

# The origin sits on pixel centres, so each axis is one exact column or row.
# The chart is part of the text overlay, which bfacf plot switches on.
printf '%s\n' 'background = rgbi:16/48/96' 'txt on' 'plot numvalues 100' 'plot origin 40.5 40.5' 'plot on' 'display' \
  'imgout on.ppm' 'plot scale 0.5' 'display' 'imgout half.ppm' 'plot scale 1' 'plot off' 'display' \
  'imgout off.ppm' 'plot on' 'bfacf news NNNNNNNNNNEEEEEEEEEESSSSSSSSSSWWWWWWWWWW' 'del all' \
  'bfacf plot length' 'plot origin 40.5 40.5' 'bfacf step 1' 'bfacf step 1' 'bfacf step 1' 'bfacf step 1' \
  'display' 'imgout line.ppm' 'reset' 'display' 'imgout reset.ppm' |
  env HOME="$top/home" "$build/Quorvane" -stdin -nomonitor >"$top/out" 2>"$top/err"
status=$?
[ "$status" -eq 0 ] || complain "exit status $status"
for f in on half off line reset; do
  [ -f $f.ppm ] || { complain "no $f.ppm"; cat "$top/out" "$top/err"; exit 1; }
done
read -r W H <<<"$(identify -format '%w %h' on.ppm)"

# "R G B" of window pixel (x, y), counted from the bottom left as GL does.
pixel() {
  local at="p{$2,$((H - 1 - $3))}"
  identify -format "%[fx:int(255*$at.r+0.5)] %[fx:int(255*$at.g+0.5)] %[fx:int(255*$at.b+0.5)]" "$1" 2>/dev/null
}
white="255 255 255"
back="16 48 96"
# file x y colour what
expect() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || complain "$1 ($2, $3): $got where $5 should be ($4)"
}
for y in 40 41 120 239 240; do expect on.ppm 40 $y "$white" "the vertical axis"; done
for x in 41 300 $((W - 1)); do expect on.ppm $x 40 "$white" "the horizontal axis"; done
expect on.ppm 39 120 "$back" "the background left of the axis"
expect on.ppm 41 120 "$back" "the background right of the axis"
expect on.ppm 40 245 "$back" "the background above the axis"
expect on.ppm 300 39 "$back" "the background below the axis"
expect on.ppm 300 41 "$back" "the background above the axis line"
# Scale 0.5: the vertical axis is 100 pixels; the horizontal one stays.
expect half.ppm 40 130 "$white" "the shortened axis"
expect half.ppm 40 150 "$back" "the background above the shortened axis"
expect half.ppm 300 40 "$white" "the horizontal axis"
for p in "40 120" "300 40"; do
  # shellcheck disable=SC2086
  expect off.ppm $p "$back" "the background of a hidden chart"
done
# The engine's lengths (40 edges, give or take a move) along the first slots.
lit=0
for y in $(seq 72 90); do
  [ "$(pixel line.ppm 42 "$y")" = "$white" ] && lit=$((lit + 1))
done
[ "$lit" -ge 1 ] || complain "line.ppm: no lengths drawn above (42, 40)"
expect line.ppm 40 120 "$white" "the vertical axis with values"
expect line.ppm 60 60 "$back" "the background between axis and values"
[ "$(pixel reset.ppm 40 120)" != "$white" ] || complain "reset.ppm (40, 120): the axis after reset"
# To look at them: QV_KEEP_PICTURES=FOLDER.
[ -n "${QV_KEEP_PICTURES:-}" ] && cp ./*.ppm "$QV_KEEP_PICTURES"/
[ "$fail" = 0 ] && echo "strip chart ok"
exit "$fail"
