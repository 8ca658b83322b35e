#!/usr/bin/env bash
# Brush maps as a level editor reads them: the map grammar, and every brush
# of the bns, slabs and span styles a bounded convex polytope for qhull's
# qhalf with its bead, edge midpoint or span centre behind every plane: a
# flat ring, a trefoil, an open chain with an edge along z, and pairs of
# closed and open components.
. "$(dirname "$0")/media_common.sh"
need qhalf qhull-bin
need python3 python3
checker="$(dirname "$0")/qmap_brushes.py"

w="$top/work"
awk 'BEGIN { for (i = 0; i < 48; i++) { t = i * 2 * 3.14159265358979 / 48
  printf "%f %f %f\n", 1.5 * (sin(t) + 2 * sin(2 * t)), 1.5 * (cos(t) - 2 * cos(2 * t)), -1.5 * sin(3 * t) } }' >"$w/trefoil.txt"
printf '%% open\n0 0 0\n0 0 2\n1 0 3\n1 0 5\n3 1 5\n' >"$w/vertical.txt"
awk 'BEGIN { for (r = 5; r <= 7; r += 2) { for (i = 0; i < 24; i++)
  printf "%f %f 0\n", r * cos(i * 3.14159265358979 / 12), r * sin(i * 3.14159265358979 / 12); print "" } }' >"$w/annulus.txt"
printf '%% open\n0 0 0\n2 0 0\n4 1 0\n6 1 1\n\n%% open\n0 2 0\n2 2 0\n4 3 0\n6 3 1\n' >"$w/strips.txt"

output=$(run_quorvane "load ring.txt" "qmapout bns ring_bns" "load trefoil.txt" \
  "qmapout bns trefoil_bns" "qmapout slabs trefoil_slabs" "load chain.txt" "qmapout slabs chain" \
  "load vertical.txt" "qmapout slabs vertical" "qmapout bns vertical_bns" "load annulus.txt" \
  "qmapout span annulus" "load strips.txt" "qmapout span strips" "qmoption scale 25" \
  "load trefoil.txt" "qmapout slabs trefoil_scaled" "qmoption scale 10" "load ring.txt" \
  "qmapout bns ring_again")

check() {  # map, knot, style, scale
  [ -s "$w/$1.map" ] || { complain "no $1.map written"; return; }
  report=$(python3 "$checker" "$w/$1.map" "$w/$2" "$3" "$4" 2>&1) || complain "$report"
}
check ring_bns ring.txt bns 10
check trefoil_bns trefoil.txt bns 10
check trefoil_slabs trefoil.txt slabs 10
check chain chain.txt slabs 10
check vertical vertical.txt slabs 10
check vertical_bns vertical.txt bns 10
check annulus annulus.txt span 10
check strips strips.txt span 10
check trefoil_scaled trefoil.txt slabs 25
# Two bns runs differ only in the bead brushes' planes (each turned at random).
if [ -s "$w/ring_bns.map" ] && [ -s "$w/ring_again.map" ]; then
  differing=$(diff <(sed 1,3d "$w/ring_bns.map") <(sed 1,3d "$w/ring_again.map") | grep '^[<>]' |
    awk '{ print $1 }' | sort -u | wc -l)
  first_bead=$(grep -n func_wall "$w/ring_bns.map" | head -1 | cut -d: -f1)
  first_change=$(diff <(sed 1,3d "$w/ring_bns.map") <(sed 1,3d "$w/ring_again.map") |
    sed -n 's/^\([0-9]*\).*/\1/p' | head -1)
  [ "$differing" -gt 0 ] || complain "two bns runs are the same: beads not turned"
  [ -n "$first_change" ] && [ $((first_change + 3)) -gt "$first_bead" ] ||
    complain "two bns runs differ before the bead brushes (line $first_change + 3, beads from $first_bead)"
  bad=$(diff <(sed 1,3d "$w/ring_bns.map") <(sed 1,3d "$w/ring_again.map") | grep '^[<>]' |
    grep -v '^[<>]   (' | head -3)
  [ -z "$bad" ] || complain "two bns runs differ in more than plane lines: $bad"
fi
grep -q "QMAP output (48 brushes, 3 entities)" <<<"$output" || complain "ring bns: not 48 brushes"
if [ "$fail" -ne 0 ]; then
  echo "---- program ----"
  echo "$output"
fi
exit $fail
