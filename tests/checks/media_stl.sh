#!/usr/bin/env bash
# The STL files of the export read by admesh: ASCII, binary and colour, each
# with every facet of 2 x 12 x 3 x 24 = 1728, all connected in one part, and
# facing outward (admesh reverses nothing, the volume is positive) in the
# default ordering, which the writer follows without reordering facets.
. "$(dirname "$0")/media_common.sh"
need admesh admesh

output=$(run_quorvane "load ring.txt" "stlout ascii" "stlout flavour binary" "stlout binary" \
  "stlout flavour colour" "stlout colour")
for kind in ascii binary colour; do
  file="$top/work/$kind.stl"
  [ -s "$file" ] || { complain "no $kind.stl written"; echo "$output"; continue; }
  report=$(admesh "$file" 2>&1) || complain "admesh fails on $kind.stl"
  grep -qE 'Number of facets +: +1728 +1728' <<<"$report" || complain "$kind.stl: not 1728 facets"
  grep -qE 'Total disconnected facets +: +0 +0' <<<"$report" || complain "$kind.stl: disconnected facets"
  grep -qE 'Number of parts +: +1 ' <<<"$report" || complain "$kind.stl: not one part"
  if grep -q 'Reversing all facets' <<<"$report"; then
    complain "$kind.stl: facets face inward"
  fi
  grep -qE 'Facets reversed +: +0$' <<<"$report" || complain "$kind.stl: admesh reverses facets"
  grep -qE 'Volume +: +[0-9]' <<<"$report" || complain "$kind.stl: volume not positive"
  grep -qE 'Degenerate facets +: +0$' <<<"$report" || complain "$kind.stl: degenerate facets"
  case $kind in
    ascii) grep -q 'File type *: ASCII STL file' <<<"$report" || complain "$kind.stl: not ASCII" ;;
    *) grep -q 'File type *: Binary STL file' <<<"$report" || complain "$kind.stl: not binary" ;;
  esac
  if [ "$fail" -ne 0 ]; then
    echo "---- admesh $kind.stl ----"
    echo "$report"
  fi
done
grep -q 'error in number of facets' <<<"$output" && complain "facet count warning: $output"
exit $fail
