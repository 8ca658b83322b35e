#!/usr/bin/env bash
# The JVX files of the export are well-formed XML for xmllint (no network):
# tubes of closed and open components, cylinders, mitred cylinders, beads,
# an empty link drawing, and a file name with markup characters in it; every
# geometry's faces enclose a positive signed volume (they face outward).
. "$(dirname "$0")/media_common.sh"
need xmllint libxml2-utils

output=$(run_quorvane "load pair.txt" "jvxout tubes" "mode cb" "jvxout cylinders" \
  "mode Vs" "jvxout mitred" "mode l" "jvxout lines" "mode s" "jvxout a&b<c>d")
for name in tubes cylinders mitred lines 'a&b<c>d'; do
  file="$top/work/$name.jvx"
  [ -s "$file" ] || { complain "no $name.jvx written"; continue; }
  report=$(xmllint --nonet --noout "$file" 2>&1) || complain "xmllint refuses $name.jvx: $report"
done
grep -q '<geometry name="Component #1">' "$top/work/tubes.jvx" 2>/dev/null ||
  complain "tubes.jvx lacks the second component"
grep -q '<geometry name="Bead #0">' "$top/work/cylinders.jvx" 2>/dev/null ||
  complain "cylinders.jvx lacks the beads"
# Every tube, cylinder and bead faces outward: each geometry's signed
# volume is positive.
for name in tubes cylinders mitred; do
  file="$top/work/$name.jvx"
  [ -s "$file" ] || continue
  volumes=$(signed_volumes "$file")
  [ -n "$volumes" ] || complain "$name.jvx: no faces"
  inside_out=$(awk '$2 <= 0' <<<"$volumes")
  [ -z "$inside_out" ] || complain "$name.jvx: geometries inside out: $(head -3 <<<"$inside_out")"
done
if [ "$fail" -ne 0 ]; then
  echo "---- program ----"
  echo "$output"
fi
exit $fail
