#!/usr/bin/env bash
# Tangle-holder circles in psout pictures rendered by ghostscript, on the
# boxes left by placing eight tangles into the template of 8stpoly.k: one
# circle per box, centred on its holder's place in the placed link (the
# holder's centre as `tholder' lists it, times the placement's one scale
# factor), shown in its colour on its ring, its middle left unpainted, and
# that colour nowhere else on the page. Also colours used in turn (even
# boxes red, odd blue), a fill inside the circles only, a fill list whose
# second colour does not parse (odd boxes unfilled), scaled radii, circles
# that stay where the placement left them when the link is moved, and none
# before any placement or with the circles off. The pictures stay in the
# build tree (tests/ps_tholders_pictures) to be looked at.
. "$(dirname "$0")/media_common.sh"
need gs ghostscript
pictures="$build/tests/ps_tholders_pictures"
mkdir -p "$pictures"
. "$(dirname "$0")/eps_render.sh"

# "INDEX X Y RADIUS" of every holder the program lists.
holders_listed() {  # program output
  sed -n 's/^ *\([0-9]*\): .*radius: \([-0-9.]*\), centre: \([-0-9.]*\) \([-0-9.]*\) .*/\1 \3 \4 \2/p' <<<"$1"
}

# "INDEX X Y RADIUS" of every circle a picture outlines.
circles_written() {  # name
  awk '$NF == "tholder" && NF == 9 { printf "%d %s %s %s\n", n++, $2, $3, $1 }' "$top/work/$1.eps"
}

# Circles with their radii times scale.
circles_scaled() {  # circles-file scale
  awk -v k="$2" '{ printf "%d %s %s %.6f\n", $1, $2, $3, $4 * k }' "$1"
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

# The picture's scale, page points per link unit.
picture_scale() {  # name
  awk '/^\/psScale/ { print $2 }' "$top/work/$1.eps"
}

# "U W R G B" of every pixel of the rendered picture: its middle in the
# link's x and y (through the file's conversion block), and its colour.
pixels_in_link() {  # name
  local eps="$top/work/$1.eps" ppm="$top/$1.ppm" s xo yo llx ury hl wd
  s=$(picture_scale "$1")
  xo=$(awk '/^\/psXoff/ { print $2 }' "$eps")
  yo=$(awk '/^\/psYoff/ { print $2 }' "$eps")
  read -r llx _ _ ury <<<"$(grep -m1 '^%%BoundingBox:' "$eps" | cut -d' ' -f2-)"
  hl=$(head -n 4 "$ppm" | wc -c)
  read -r wd _ <<<"$(head -n 3 "$ppm" | tail -1)"
  tail -c +$((hl + 1)) "$ppm" | od -An -v -tu1 -w3 |
    awk -v s="$s" -v xo="$xo" -v yo="$yo" -v llx="$llx" -v ury="$ury" -v wd="$wd" '
      { idx = NR - 1
        printf "%.5f %.5f %s %s %s\n", (idx % wd + 0.5 + llx - xo) / s,
          (ury - int(idx / wd) - 0.5 - yo) / s, $1, $2, $3 }'
}

# The colour test of is_colour, in awk on fields 3 to 5.
colour_test='function hit_colour(c) {
  if (c == "red") return $3 >= 200 && $4 <= 60 && $5 <= 60
  if (c == "blue") return $3 <= 60 && $4 <= 60 && $5 >= 200
  return $3 <= 60 && $4 >= 200 && $5 <= 60
}'

# Pixels of the colour that lie farther than the circle's half width (plus
# a pixel and a half) from the ring, or with FILL from its disc, of every
# listed holder (every STEP-th from FIRST); prints how many and the first.
stray_pixels() {  # name colour holders-file first step half-width [fill]
  pixels_in_link "$1" |
    awk -v colour="$2" -v list="$3" -v first="$4" -v step="$5" -v half="$6" -v fill="${7:-}" \
      -v s="$(picture_scale "$1")" "$colour_test"'
      BEGIN {
        while ((getline line < list) > 0) {
          split(line, f, " ")
          if ((f[1] - first) % step) continue
          n++; cx[n] = f[2]; cy[n] = f[3]; cr[n] = f[4]
        }
        slack = half + 1.5 / s
      }
      {
        if (!hit_colour(colour)) next
        near = 0
        for (k = 1; k <= n && !near; k++) {
          d = sqrt(($1 - cx[k]) ^ 2 + ($2 - cy[k]) ^ 2)
          near = fill ? d <= cr[k] + slack : (d - cr[k] <= slack && cr[k] - d <= slack)
        }
        if (!near) { if (!stray) where = sprintf("(%.3f, %.3f)", $1, $2); stray++ }
      }
      END { if (stray) printf "%d, the first at %s\n", stray, where }'
}

# "INDEX SHARE" of every listed circle (every STEP-th from FIRST): the part
# of its disc, less the outline, painted in the colour. The tangle in the
# box covers some of the fill.
fill_shares() {  # name colour holders-file first step half-width
  pixels_in_link "$1" |
    awk -v colour="$2" -v list="$3" -v first="$4" -v step="$5" -v half="$6" \
      -v s="$(picture_scale "$1")" "$colour_test"'
      BEGIN {
        while ((getline line < list) > 0) {
          split(line, f, " ")
          if ((f[1] - first) % step) continue
          n++; id[n] = f[1]; cx[n] = f[2]; cy[n] = f[3]; cr[n] = f[4] - half - 1.5 / s
        }
      }
      {
        for (k = 1; k <= n; k++)
          if (($1 - cx[k]) ^ 2 + ($2 - cy[k]) ^ 2 <= cr[k] ^ 2) {
            all[k]++
            if (hit_colour(colour)) hits[k]++
          }
      }
      END { for (k = 1; k <= n; k++) printf "%d %.3f\n", id[k], all[k] ? hits[k] / all[k] : 0 }'
}

# Each listed circle's disc at least a quarter filled, or with NONE not at all.
expect_filled() {  # name colour holders-file first step half-width [none]
  local i share
  while read -r i share; do
    if [ -n "${7:-}" ]; then
      awk -v a="$share" 'BEGIN { exit !(a == 0) }' || complain "$1: box $i: $share of its disc $2, not unfilled"
    else
      awk -v a="$share" 'BEGIN { exit !(a >= 0.25) }' || complain "$1: box $i: only $share of its disc $2"
    fi
  done < <(fill_shares "$1" "$2" "$3" "$4" "$5" "$6")
}

expect_alone() {  # name colour holders-file first step half-width [fill]
  local stray
  stray=$(stray_pixels "$@")
  [ -z "$stray" ] || complain "$1: $2 pixels away from the holders: $stray"
}

# The template's holders listed, then eight tangles placed in it; the
# boxes' circles red, 0.05 wide.
output=$(run_quorvane "tgas = 0" "load 8stpoly.k" "tholder" "psoption tholders on" \
  "psoption tholders colour red" "psoption tholders width 0.05" "psout before" \
  "tangle 11111111f" "psout ring" \
  "psoption tholders colour red blue" "psout turns" \
  "psoption tholders colour red" "psoption tholders fillcolour green" "psout filled" \
  "psoption tholders fillcolour green nosuchcolour" "psout halffilled" \
  "psoption tholders init" "psoption tholders on" "psoption tholders colour red" \
  "psoption tholders width 0.05" "psoption tholders scale 2" "psout scaled" \
  "psoption tholders scale 1" "translate 1.5 -0.5 0" "psout moved" \
  "psoption tholders off" "psout off")
holders_listed "$output" >"$top/holders.txt"
[ "$(wc -l <"$top/holders.txt")" -eq 8 ] || complain "8stpoly.k: not eight holders listed: $output"
for name in before ring turns filled halffilled scaled moved off; do
  render "$name" || continue
done
grep -q ' tholder$' "$top/work/before.eps" && complain "before.eps: circles written before any placement"
circles_written ring >"$top/circles.txt"
[ "$(wc -l <"$top/circles.txt")" -eq 8 ] || complain "ring.eps: not eight circles: $(cat "$top/circles.txt")"

# Each circle where its holder went: the holder's radius times one factor
# (the placement's enlargement) for all eight, the centre near the holder's
# centre times that factor.
paste -d' ' "$top/holders.txt" "$top/circles.txt" | awk '
  { hx = $2; hy = $3; cx = $6; cy = $7; cr = $8
    ratio = cr / $4
    if (NR == 1) k = ratio
    if (ratio <= 1 || (ratio - k) ^ 2 > 1e-6 * k * k)
      printf "circle %d of radius %s, not its holder'"'"'s %s times one factor above 1\n", $1, cr, $4
    # the centre is the mean of the tangle'"'"'s beads: near, not exactly on
    if ((cx - k * hx) ^ 2 + (cy - k * hy) ^ 2 > (cr / 4) ^ 2)
      printf "circle %d at (%s, %s), not its holder (%s, %s) times %.4f\n", $1, cx, cy, hx, hy, k
  }' >"$top/placement.txt"
[ -s "$top/placement.txt" ] && complain "$(cat "$top/placement.txt")"

expect_rings ring red "$top/circles.txt" 0 1
expect_alone ring red "$top/circles.txt" 0 1 0.025

expect_rings turns red "$top/circles.txt" 0 2
expect_rings turns blue "$top/circles.txt" 1 2
expect_alone turns red "$top/circles.txt" 0 2 0.025
expect_alone turns blue "$top/circles.txt" 1 2 0.025

# A 0.05 wide outline around the disc: the fill shows inside, under the
# tangle's strands.
expect_rings filled red "$top/circles.txt" 0 1
expect_filled filled green "$top/circles.txt" 0 1 0.025
expect_alone filled green "$top/circles.txt" 0 1 0.025 fill
expect_alone filled red "$top/circles.txt" 0 1 0.025

# Fill colours green and one that does not parse, in turn: odd boxes unfilled.
expect_rings halffilled red "$top/circles.txt" 0 1
expect_filled halffilled green "$top/circles.txt" 0 2 0.025
expect_filled halffilled green "$top/circles.txt" 1 2 0.025 none
expect_alone halffilled green "$top/circles.txt" 0 2 0.025 fill

circles_scaled "$top/circles.txt" 2 >"$top/scaled.txt"
expect_rings scaled red "$top/scaled.txt" 0 1
expect_alone scaled red "$top/scaled.txt" 0 1 0.025

# The boxes are the placement's: moving the link leaves the circles.
circles_written moved | cmp -s - "$top/circles.txt" ||
  complain "moved.eps: the circles moved with the link: $(circles_written moved)"
expect_rings moved red "$top/circles.txt" 0 1
expect_alone moved red "$top/circles.txt" 0 1 0.025

: >"$top/none.txt"
expect_alone off red "$top/none.txt" 0 1 0
grep -q ' tholder$' "$top/work/off.eps" && complain "off.eps: circles written with the circles off"
exit $fail
