#!/usr/bin/env bash
# The balls-and-sticks and scratch-file psout pictures and the decorations,
# rendered by ghostscript: status 0, nothing on standard error, the painted
# box inside the declared %%BoundingBox, and colours at page positions taken
# from the link and the file's conversion block: a bead's disc and a stick
# between beads; a ring's tube through the scratch method painted on the
# tube and not in its hole; the fancy disc, the outline fill and the box
# fill in their colours; a red frame over black patches. Pictures stay in
# the build tree (tests/ps_writer_pictures).
. "$(dirname "$0")/media_common.sh"
need gs ghostscript
pictures="$build/tests/ps_writer_pictures"
mkdir -p "$pictures"

render() {  # name (without .eps)
  local eps="$top/work/$1.eps" declared painted a b c d e f g h
  [ -s "$eps" ] || { complain "$1.eps not written"; return 1; }
  cp "$eps" "$pictures/"
  if ! gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 \
      -sOutputFile="$pictures/$1.png" "$eps" >"$top/gs.out" 2>"$top/gs.err" || [ -s "$top/gs.err" ]; then
    complain "gs fails on $1.eps: $(cat "$top/gs.out" "$top/gs.err")"
    return 1
  fi
  gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile="$top/$1.ppm" "$eps"
  declared=$(grep -m1 '^%%BoundingBox:' "$eps" | cut -d' ' -f2-)
  painted=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox "$eps" 2>&1 | grep -m1 '^%%BoundingBox:' | cut -d' ' -f2-)
  read -r a b c d <<<"$declared"
  read -r e f g h <<<"$painted"
  if [ -n "$painted" ] && { [ "$e" -lt "$a" ] || [ "$f" -lt "$b" ] || [ "$g" -gt "$c" ] || [ "$h" -gt "$d" ]; }; then
    complain "$1.eps paints $painted outside its box $declared"
  fi
}

# "R G B" at the page position of the link's point (x, y).
rgb_at() {  # name x y
  local eps="$top/work/$1.eps" ppm="$top/$1.ppm" s xo yo llx ury hl wd ht px py
  s=$(awk '/^\/psScale/ { print $2 }' "$eps")
  xo=$(awk '/^\/psXoff/ { print $2 }' "$eps")
  yo=$(awk '/^\/psYoff/ { print $2 }' "$eps")
  read -r llx _ _ ury <<<"$(grep -m1 '^%%BoundingBox:' "$eps" | cut -d' ' -f2-)"
  px=$(awk -v s="$s" -v o="$xo" -v u="$2" -v l="$llx" 'BEGIN { printf "%d", s * u + o - l }')
  py=$(awk -v s="$s" -v o="$yo" -v w="$3" -v t="$ury" 'BEGIN { printf "%d", t - (s * w + o) }')
  hl=$(head -n 4 "$ppm" | wc -c)
  read -r wd ht <<<"$(head -n 3 "$ppm" | tail -1)"
  [ "$px" -ge 0 ] && [ "$py" -ge 0 ] && [ "$px" -lt "$wd" ] && [ "$py" -lt "$ht" ] || return 0
  od -An -tu1 -j $((hl + (py * wd + px) * 3)) -N3 "$ppm" | awk '{ print $1, $2, $3 }'
}

# Each channel within 40 of the expected colour.
expect_rgb() {  # name x y R G B what
  local got r g b
  got=$(rgb_at "$1" "$2" "$3")
  read -r r g b <<<"$got"
  if [ -z "$got" ] || [ $((r - $4)) -gt 40 ] || [ $(($4 - r)) -gt 40 ] || [ $((g - $5)) -gt 40 ] ||
      [ $(($5 - g)) -gt 40 ] || [ $((b - $6)) -gt 40 ] || [ $(($6 - b)) -gt 40 ]; then
    complain "$1: $7: colour ${got:-none} at ($2, $3), not near $4 $5 $6"
  fi
}

output=$(run_quorvane "load ring.txt" "cyl-rad = 0.2" "mode cb" "psout balls" "mode s" "cyl-rad = 0.9" \
  "psold = 1" "psmode = 2" "pslinewidth = -1" "psout scratch2" "psold = 0" \
  "psmode = 1" "psoption fancy circle 0 0 1" "psoption fancy draw 9" "psout disc" \
  "psoption fancy fill 1 0 0" "psoption fancy draw 3" "psout fill" \
  "psoption fancy bbox 0 1 0" "psoption fancy draw 17" "psout box" "psoption fancy draw 1" \
  "psmode = 2" "psoption frame path" "psoption frame colour 1 0 0" "psout frame" \
  "psoption frame off" "load chain.txt" "mode b" "psout beads" "mode c" "psout sticks 0.3" "mode s" \
  "psold = 1" "psmode = 42" "psout strings42" "psmode = 40" "pssort = 0" "psout strings40")
for name in balls scratch2 disc fill box frame beads sticks strings42 strings40; do
  render "$name" || complain "$output"
done

# Beads of radius 0.18 every 1.3 units round the ring, sticks between them.
expect_rgb balls 5 0 217 217 217 "a bead's disc"
expect_rgb balls 4.92 0.65 64 64 64 "a stick between two beads"
expect_rgb balls 0 0 255 255 255 "the ring's hole"
# Black patches through the scratch method.
expect_rgb scratch2 5 0 0 0 0 "on the tube"
expect_rgb scratch2 0 0 255 255 255 "in the hole"
# The fancy disc reaches past the tube; the outline fill covers the hole.
expect_rgb disc 0 6.05 0 0 255 "the disc beyond the tube"
expect_rgb disc 0 0 0 0 255 "the disc in the hole"
expect_rgb fill 0 0 255 0 0 "the outline's fill in the hole"
expect_rgb fill 5.5 5.5 255 255 255 "outside the outline"
expect_rgb box -5.6 -5.6 0 255 0 "the box's fill in its corner"
expect_rgb frame 5 0 255 0 0 "the red frame over the black tube"
expect_rgb frame 5.65 0 0 0 0 "the black tube beside the frame"

exit $fail
