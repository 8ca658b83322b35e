#!/usr/bin/env bash
# METAFONT characters read by METAFONT itself with the program's base
# (resource/mf/qvknot.mf): a trefoil and the torus knot T(2,5), four `mf'
# commands, one character each in the GF font, no METAFONT error; gftype
# reads the font back. The finder counts two beads per crossing.
. "$(dirname "$0")/media_common.sh"
need mf texlive-binaries
need gftype texlive-binaries
base="$build/quorvane-home/resource/mf/qvknot.mf"
[ -s "$base" ] || { echo "no $base"; exit 1; }

w="$top/work"
awk 'BEGIN { for (i = 0; i < 60; i++) { t = i * 2 * 3.14159265358979 / 60
  printf "%f %f %f\n", 2 * (sin(t) + 2 * sin(2 * t)), 2 * (cos(t) - 2 * cos(2 * t)), -2 * sin(3 * t) } }' >"$w/trefoil.txt"
awk 'BEGIN { for (i = 0; i < 100; i++) { t = i * 2 * 3.14159265358979 / 100
  r = 6 + 2 * cos(5 * t); printf "%f %f %f\n", r * cos(2 * t), r * sin(2 * t), 2 * sin(5 * t) } }' >"$w/t25.txt"

output=$(run_quorvane "load trefoil.txt" "mf" "mf" "mf A" "load t25.txt" "mf 66" \
  "mf Q other w" "mf R other a")

counts=$(grep -o 'Found [0-9]* crossings' <<<"$output" | awk '{print $2}' | tr '\n' ' ')
[ "$counts" = "6 6 6 10 10 10 " ] || complain "crossing beads found: $counts (want 6 6 6 10 10 10)"

read_font() {  # job, characters wanted
  (cd "$w" && mf -interaction=batchmode -jobname="$1" "\\mode=ljfour; input $base; input $1; end" \
    >/dev/null 2>&1)
  log="$w/$1.log"
  [ -s "$log" ] || { complain "$1: METAFONT wrote no log"; return; }
  if grep -q '^!' "$log"; then
    complain "$1: METAFONT errors: $(grep -A3 '^!' "$log" | head -12)"
  fi
  gf="$w/$1.600gf"
  [ -s "$gf" ] || { complain "$1: no GF font"; return; }
  total=$(gftype "$gf" | sed -n 's/^The file had \([0-9]*\) characters* altogether.*/\1/p')
  [ "$total" = "$2" ] || complain "$1: gftype reads ${total:-no} characters, want $2"
}
read_font knotchar 4
read_font other 2
grep -q '^beginknotchar (0);' "$w/knotchar.mf" || complain "character 0 not written by code"
grep -q '^beginknotchar ("A");  "The letter A";' "$w/knotchar.mf" || complain "no character A"
if [ "$fail" -ne 0 ]; then
  echo "---- program ----"
  echo "$output"
fi
exit $fail
