#!/usr/bin/env bash
# The OBJ files of the export read by assimp and by a strict reader of the
# layout the export writes: every line a group, vertex, normal or face line,
# every face four vertex numbers (a or a//a) within the vertices written.
# Closed and open components, normals, broken surfaces, several components;
# a closed tube's faces enclose a positive signed volume (they face outward).
. "$(dirname "$0")/media_common.sh"
need assimp assimp-utils

output=$(run_quorvane "load ring.txt" "objout ring" "objout normals ringn" \
  "draw broken" "objout ringb" "draw normal" \
  "load chain.txt" "objout chain" "objout normals chainn" \
  "load pair.txt" "objout pair")

strict_obj() {  # file: prints the vertex and face counts, or complains
  awk '
    function bad(why) { printf "%s:%d: %s: %s\n", FILENAME, NR, why, $0; failed = 1 }
    $0 == "" || $0 == "g" || /^g [A-Za-z0-9_]+$/ { next }
    $1 == "v" || $1 == "vn" {
      if (NF != 4) bad("not three coordinates")
      for (i = 2; i <= 4; i++) if ($i !~ /^-?[0-9]+\.[0-9]+$/) bad("not a number")
      if ($1 == "v") v++; else n++
      next
    }
    $1 == "f" {
      if (NF != 5) bad("not four corners")
      for (i = 2; i <= 5; i++) {
        if ($i ~ /^[0-9]+$/) k = $i + 0
        else if ($i ~ /^[0-9]+\/\/[0-9]+$/) {
          split($i, pair, "//"); k = pair[1] + 0
          if (pair[2] + 0 != k) bad("normal number differs")
          if (k > n) bad("normal number past the normals")
        } else { bad("not a corner"); continue }
        if (k < 1 || k > v) bad("vertex number " k " outside 1.." v)
      }
      f++
      next
    }
    { bad("unexpected line") }
    END { if (failed) exit 1; print v + 0, f + 0 }' "$1"
}

declare -A expected=(
  [ring]="864 864" [ringn]="864 864" [ringb]="3456 864"
  [chain]="132 120" [chainn]="132 120"
  [pair0]="864 864" [pair1]="96 84"
)
for name in "${!expected[@]}"; do
  file="$top/work/$name.obj"
  [ -s "$file" ] || { complain "no $name.obj written"; continue; }
  counts=$(strict_obj "$file") || { complain "$name.obj: $counts"; continue; }
  [ "$counts" = "${expected[$name]}" ] ||
    complain "$name.obj: vertices and faces $counts, expected ${expected[$name]}"
  report=$(assimp info "$file" 2>&1) || { complain "assimp fails on $name.obj"; echo "$report"; continue; }
  faces=${counts#* }
  grep -qE "^Faces: +$((2 * faces))\$" <<<"$report" ||
    complain "$name.obj: assimp does not see $((2 * faces)) triangles: $(grep -E '^(Faces|Vertices)' <<<"$report")"
done
# The faces of a closed tube run counter-clockwise seen from outside: the
# volume they enclose is positive.
for name in ring ringn pair0; do
  file="$top/work/$name.obj"
  [ -s "$file" ] || continue
  read -r _ volume <<<"$(signed_volumes "$file")"
  awk -v v="$volume" 'BEGIN { exit !(v > 0) }' || complain "$name.obj: faces inside out (signed volume $volume)"
done
if [ "$fail" -ne 0 ]; then
  echo "---- program ----"
  echo "$output"
fi
exit $fail
