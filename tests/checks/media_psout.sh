#!/usr/bin/env bash
# The psout pictures rendered by ghostscript: every file renders with status
# 0 and nothing on standard error, its painted box lies inside the declared
# %%BoundingBox, and pixels at page positions taken from the link and the
# file's conversion block show what a reader sees: a ring's tube painted on
# the tube and not in its hole or just outside, the same ring edge-on a
# band, the shaded triangles brighter on the ridge than near the outline, a
# uniform texture in its grey, the nearer string breaking the farther one
# (but not unsorted). Also the crossing marks of torus knots, both passes
# counting alike, a title with parentheses, and a psout of the spun
# surface. The pictures stay in the
# build tree (tests/psout_pictures) to be looked at.
. "$(dirname "$0")/media_common.sh"
need gs ghostscript
pictures="$build/tests/psout_pictures"
mkdir -p "$pictures"

# Two rings of radius 4 crossing at (0, +-3.46): the first (component 0) at
# z = 1 is nearer the viewer than the second at z = -1.
awk 'BEGIN { for (c = 0; c < 2; c++) { if (c) print ""; for (i = 0; i < 48; i++) {
  a = i * 3.14159265358979 / 24; printf "%f %f %d\n", (c ? 2 : -2) + 4 * cos(a), 4 * sin(a), c ? -1 : 1 } } }' \
  >"$top/work/rings.txt"
# Torus knots winding p times about the z axis, q times through the hole.
torus() {  # p q file
  awk -v p="$1" -v q="$2" 'BEGIN { n = 239; for (i = 0; i < n; i++) { s = 2 * 3.14159265358979 * i / n
    r = 6 + 3 * cos(q * s); printf "%f %f %f\n", r * cos(p * s), r * sin(p * s), 3 * sin(q * s) } }' >"$top/work/$3"
}
torus 2 3 t23.txt
torus 2 5 t25.txt
torus 3 4 t34.txt
# An 8 x 8 raw PGM of one grey, 128.
{ printf 'P5\n# one grey\n8 8\n255\n'; head -c 64 /dev/zero | tr '\0' '\200'; } >"$top/work/grey.pgm"

. "$(dirname "$0")/eps_render.sh"

expect_grey() {  # name u w low high what
  local g
  g=$(grey_at "$1" "$2" "$3")
  if [ -z "$g" ] || [ "$g" -lt "$4" ] || [ "$g" -gt "$5" ]; then
    complain "$1: $6: grey ${g:-none} at ($2, $3), not in $4..$5"
  fi
}

output=$(run_quorvane "load ring.txt" "psmode = 2" "pslinewidth = -1" "psout ring2" \
  "viewmatrix 0 0 1 0 1 0" "psout edge" "viewmatrix 1 0 0 0 1 0" \
  "psmode = 0" "psout ring0" "psmode = 30" "psoption texture grey.pgm" "psout texture" \
  "load rings.txt" "psmode = 40" "psout sorted" "pssort = 0" "psout unsorted" "pssort = 1" \
  "psxing = 1" "load t23.txt" "psout t23" "load t25.txt" "psout t25" "load t34.txt" "psout t34" \
  "psxing = 2" "psxpos = 20" "psout conway" "psxing = 0" "psxpos = 0" \
  "load ring.txt" "name \"ring (one)\"" "psoption name" "psout title")
if grep -q 'number of fragments different' <<<"$output"; then
  complain "the passes count differently: $output"
fi
for name in ring2 edge ring0 texture sorted unsorted t23 t25 t34 conway title; do
  render "$name" || continue
done

# A ring of radius 5 and tube radius 0.9 in black patches on white.
expect_grey ring2 5 0 0 60 "on the tube"
expect_grey ring2 0 -5 0 60 "on the tube below"
expect_grey ring2 0 0 200 255 "in the hole"
expect_grey ring2 4.4 4.4 200 255 "just outside"
# Edge-on the ring is a band of the tube's width: its middle is painted.
expect_grey edge 0 0 0 60 "in the band's middle"
expect_grey edge 0 4 0 60 "in the band"
expect_grey edge 1.5 0 200 255 "beside the band"
# Shaded triangles: the ridge faces the viewer, the outline turns away.
ridge=$(grey_at ring0 5 0)
rim=$(grey_at ring0 5.85 0)
if [ -z "$ridge" ] || [ -z "$rim" ] || [ "$ridge" -lt 200 ] || [ "$rim" -ge $((ridge - 60)) ]; then
  complain "ring0: ridge ${ridge:-none} not brighter than near the outline ${rim:-none}"
fi
expect_grey texture 5 0 125 131 "the texture's grey"
# Three quarters of a core width beside the nearer ring's centre line, on
# the farther ring's core: the nearer border breaks it when sorted.
expect_grey sorted -0.338 3.269 200 255 "the farther string broken by the nearer border"
expect_grey unsorted -0.338 3.269 0 60 "the farther string drawn last, unbroken"
expect_grey sorted 2 -4 0 60 "a core away from the crossings"

# Crossing marks: q (p - 1) for T(p, q) seen down its axis, all of one sign.
for c in "t23 3" "t25 5" "t34 8"; do
  read -r name marks <<<"$c"
  n=$(grep -c ' crossing  % crossing ' "$top/work/$name.eps")
  signs=$(grep ' crossing  % crossing ' "$top/work/$name.eps" | awk '{ print $7 }' | sort -u | wc -l)
  [ "$n" -eq "$marks" ] || complain "$name: $n crossing marks, not $marks"
  [ "$signs" -eq 1 ] || complain "$name: crossing marks of both signs"
done
grep -q '^/crossing {$' "$top/work/conway.eps" || complain "conway.eps: no crossing prologue"
grep -qF '(ring \(one\)) dup' "$top/work/title.eps" || complain "title.eps: the title string is not escaped"


# Every other psmode family renders inside its box: triangles with a text,
# the pattern, stripes, rounded and hollow patches, grey patches, the idea
# prologue, three-point strings and coloured strings of two radii.
output=$(run_quorvane "load pair.txt" "psmode = 0" "psout m0 - Q" "psmode = 5" "psout m5" \
  "psmode = 11" "psout m11" "psmode = 13" "pshollow = 0.5" "psout m13" "pshollow = 0" \
  "psmode = 3" "psout m3" "psmode = 4" "psout m4" "psmode = 100" "psout m100" \
  "psmode = 43" "psout m43" "psmode = 45" "vcyl 1 0.4" "psout m45")
for name in m0 m5 m11 m13 m3 m4 m100 m43 m45; do
  render "$name"
done

# The spun trefoil in grey patches: its quads through the collector, the
# half that faces the viewer painted (41 beads spun into 2400 quads).
output=$(run_quorvane "torus 2 3 41" "splane 0 1" "spin" "mode h" "psmode = 4" "psout spun")
render spun
patches=$(grep -c ' Patch0$' "$top/work/spun.eps")
[ "$patches" -gt 1000 ] && [ "$patches" -lt 1400 ] || complain "spun.eps: $patches patches of 2400 quads"
exit $fail
