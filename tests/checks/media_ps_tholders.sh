#!/usr/bin/env bash
# Tangle-holder circles in psout pictures rendered by ghostscript, on the
# placed template of 8stpoly.k (eight holders): each holder's circle shows
# in its colour on the ring of its radius about the centre `tholder' lists,
# its middle left unpainted, and that colour nowhere else on the page. Also
# colours used in turn (even holders red, odd blue), a fill inside the
# circles only, scaled radii, circles that follow the beads when the link
# is moved, and none with the circles off. The pictures stay in the build
# tree (tests/ps_tholders_pictures) to be looked at.
. "$(dirname "$0")/media_common.sh"
need gs ghostscript
pictures="$build/tests/ps_tholders_pictures"
mkdir -p "$pictures"
. "$(dirname "$0")/eps_render.sh"

# "INDEX X Y RADIUS" of every holder the program lists.
holders_listed() {  # program output
  sed -n 's/^ *\([0-9]*\): .*radius: \([-0-9.]*\), centre: \([-0-9.]*\) \([-0-9.]*\) .*/\1 \3 \4 \2/p' <<<"$1"
}

# Holders moved by (dx, dy), radii times scale.
holders_moved() {  # dx dy scale
  awk -v dx="$1" -v dy="$2" -v k="$3" '{ printf "%d %.4f %.4f %.4f\n", $1, $2 + dx, $3 + dy, $4 * k }' \
    "$top/holders.txt"
}

# True when "R G B" is the named colour (the pictures are not smoothed).
is_colour() {  # colour r g b
  case $1 in
  red) [ "$2" -ge 200 ] && [ "$3" -le 60 ] && [ "$4" -le 60 ] ;;
  blue) [ "$2" -le 60 ] && [ "$3" -le 60 ] && [ "$4" -ge 200 ] ;;
  green) [ "$2" -le 60 ] && [ "$3" -ge 200 ] && [ "$4" -le 60 ] ;;
  *) return 1 ;;
  esac
}

# Each listed holder (every STEP-th from FIRST) has the colour at the four
# compass points of its ring and, unless FILLED, not in its middle.
expect_rings() {  # name colour holders-file first step [filled]
  local name=$1 colour=$2 list=$3 first=$4 step=$5 filled=${6:-} i x y r p rgb
  while read -r i x y r; do
    [ $(((i - first) % step)) -eq 0 ] || continue
    for p in "$r 0" "-$r 0" "0 $r" "0 -$r"; do
      read -r px py <<<"$p"
      rgb=$(rgb_at "$name" "$(awk -v a="$x" -v b="$px" 'BEGIN { print a + b }')" \
        "$(awk -v a="$y" -v b="$py" 'BEGIN { print a + b }')")
      # shellcheck disable=SC2086
      is_colour "$colour" ${rgb:-999 999 999} ||
        complain "$name: holder $i: ${rgb:-nothing} at ($p) from its centre ($x, $y), not $colour"
    done
    if [ -z "$filled" ]; then
      rgb=$(rgb_at "$name" "$x" "$y")
      # shellcheck disable=SC2086
      ! is_colour "$colour" ${rgb:-0 0 0} || complain "$name: holder $i: $colour in its middle ($x, $y)"
    fi
  done <"$list"
}

# Pixels of the colour that lie farther than the circle's half width (plus
# a pixel and a half) from the ring, or with FILL from its disc, of every
# listed holder (every STEP-th from FIRST); prints how many and the first.
stray_pixels() {  # name colour holders-file first step half-width [fill]
  local eps="$top/work/$1.eps" ppm="$top/$1.ppm" s xo yo llx ury hl wd
  s=$(awk '/^\/psScale/ { print $2 }' "$eps")
  xo=$(awk '/^\/psXoff/ { print $2 }' "$eps")
  yo=$(awk '/^\/psYoff/ { print $2 }' "$eps")
  read -r llx _ _ ury <<<"$(grep -m1 '^%%BoundingBox:' "$eps" | cut -d' ' -f2-)"
  hl=$(head -n 4 "$ppm" | wc -c)
  read -r wd _ <<<"$(head -n 3 "$ppm" | tail -1)"
  tail -c +$((hl + 1)) "$ppm" | od -An -v -tu1 -w3 |
    awk -v colour="$2" -v list="$3" -v first="$4" -v step="$5" -v half="$6" -v fill="${7:-}" \
      -v s="$s" -v xo="$xo" -v yo="$yo" -v llx="$llx" -v ury="$ury" -v wd="$wd" '
      BEGIN {
        while ((getline line < list) > 0) {
          split(line, f, " ")
          if ((f[1] - first) % step) continue
          n++; cx[n] = f[2]; cy[n] = f[3]; cr[n] = f[4]
        }
        slack = half + 1.5 / s
      }
      {
        idx = NR - 1
        if (colour == "red") hit = $1 >= 200 && $2 <= 60 && $3 <= 60
        else if (colour == "blue") hit = $1 <= 60 && $2 <= 60 && $3 >= 200
        else hit = $1 <= 60 && $2 >= 200 && $3 <= 60
        if (!hit) next
        u = (idx % wd + 0.5 + llx - xo) / s
        w = (ury - int(idx / wd) - 0.5 - yo) / s
        near = 0
        for (k = 1; k <= n && !near; k++) {
          d = sqrt((u - cx[k]) ^ 2 + (w - cy[k]) ^ 2)
          near = fill ? d <= cr[k] + slack : (d - cr[k] <= slack && cr[k] - d <= slack)
        }
        if (!near) { if (!stray) where = sprintf("(%.3f, %.3f)", u, w); stray++ }
      }
      END { if (stray) printf "%d, the first at %s\n", stray, where }'
}

expect_alone() {  # name colour holders-file first step half-width [fill]
  local stray
  stray=$(stray_pixels "$@")
  [ -z "$stray" ] || complain "$1: $2 pixels away from the holders: $stray"
}

# The template in place; its holders' circles red, 0.05 wide.
output=$(run_quorvane "load 8stpoly.k" "tholder" "psoption tholders on" \
  "psoption tholders colour red" "psoption tholders width 0.05" "psout ring" \
  "psoption tholders colour red blue" "psout turns" \
  "psoption tholders colour red" "psoption tholders fillcolour green" "psout filled" \
  "psoption tholders init" "psoption tholders on" "psoption tholders colour red" \
  "psoption tholders width 0.05" "psoption tholders scale 2" "psout scaled" \
  "psoption tholders scale 1" "translate 1.5 -0.5 0" "psout moved" \
  "psoption tholders off" "psout off")
holders_listed "$output" >"$top/holders.txt"
[ "$(wc -l <"$top/holders.txt")" -eq 8 ] || complain "8stpoly.k: not eight holders listed: $output"
for name in ring turns filled scaled moved off; do
  render "$name" || continue
done
grep -c ' tholder$' "$top/work/ring.eps" | grep -qx 8 || complain "ring.eps: not eight circles"

expect_rings ring red "$top/holders.txt" 0 1
expect_alone ring red "$top/holders.txt" 0 1 0.025

expect_rings turns red "$top/holders.txt" 0 2
expect_rings turns blue "$top/holders.txt" 1 2
expect_alone turns red "$top/holders.txt" 0 2 0.025
expect_alone turns blue "$top/holders.txt" 1 2 0.025

# A 0.05 wide outline around a 0.17 disc: the fill shows in the middle.
expect_rings filled red "$top/holders.txt" 0 1
while read -r i x y r; do
  rgb=$(rgb_at filled "$x" "$y")
  # shellcheck disable=SC2086
  is_colour green ${rgb:-999 999 999} || complain "filled: holder $i: ${rgb:-nothing} in its middle, not green"
done <"$top/holders.txt"
expect_alone filled green "$top/holders.txt" 0 1 0.025 fill
expect_alone filled red "$top/holders.txt" 0 1 0.025

holders_moved 0 0 2 >"$top/scaled.txt"
expect_rings scaled red "$top/scaled.txt" 0 1
expect_alone scaled red "$top/scaled.txt" 0 1 0.025

holders_moved 1.5 -0.5 1 >"$top/moved.txt"
expect_rings moved red "$top/moved.txt" 0 1
expect_alone moved red "$top/moved.txt" 0 1 0.025

: >"$top/none.txt"
expect_alone off red "$top/none.txt" 0 1 0
grep -q ' tholder$' "$top/work/off.eps" && complain "off.eps: circles written with the circles off"
exit $fail
