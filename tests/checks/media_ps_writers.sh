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
. "$(dirname "$0")/eps_render.sh"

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
