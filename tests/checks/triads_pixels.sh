#!/usr/bin/env bash
# The base-pair triads as a person sees them: one bead with its frame and
# nothing else drawn. Plain triads are boxes lit in material 2 (set red
# here): the middle of the window is red, the corners the background. Fancy
# triads draw the base of the bead's letter: base 0 (A) built from a green
# atom, base 1 (T) from a blue one; a sequence of A shows green beside the
# centre, one of T blue; redefining the atom recolours the base built
# before it; with triad style off the centre is background.
# Needs a display (label gl); without one it skips.
set -u
build=${1:?build folder}
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"
  exit 77
fi
command -v identify >/dev/null 2>&1 || { echo "missing identify (see .ci/packages.sh)"; exit 1; }
top=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
printf '%% open\n0 0 0\n' > one.txt
printf 'P\na 0 0 0 0\np\n' > green.txt
printf 'a 1 0 0 0\n' > blue.txt
fail=0
complain() {
  echo "$*"
  fail=1
}

printf '%s\n' 'load one.txt' 'background = rgbi:16/48/96' 'mode T' 'matrgb arrows 1 0 0' \
  'dna world' 'dna scale 3' 'display' 'imgout plain.ppm' \
  'dna atom 2' 'dna atom shape 0' 'dna atom 0 1.5 0 1 0' 'dna atom 1 1.5 0 0 1' \
  'dna base 2' 'dna base 0 green.txt' 'dna base 1 blue.txt' \
  'dna draw fancy' 'dna sequence A' 'dna world' 'display' 'imgout fancy_a.ppm' \
  'dna sequence T' 'dna world' 'display' 'imgout fancy_t.ppm' \
  'dna atom 0 1.5 1 0 0' 'dna sequence A' 'dna world' 'display' 'imgout fancy_red.ppm' \
  'mode s' 'display' 'imgout none.ppm' 'quit' |
  env HOME="$top/home" "$build/Quorvane" -stdin -nomonitor >"$top/out" 2>"$top/err"
status=$?
[ "$status" -eq 0 ] || complain "exit status $status"

# "R G B" of pixel (x, y), counted from the top left.
pixel() {
  local at="p{$2,$3}"
  identify -format "%[fx:int(255*$at.r+0.5)] %[fx:int(255*$at.g+0.5)] %[fx:int(255*$at.b+0.5)]" \
    "$1" 2>/dev/null
}
# Which channel is strongest, by a clear margin: red, green, blue or none.
dominant() {
  echo "$1" | awk '{ m = 1; if ($2 > $m) m = 2; if ($3 > $m) m = 3
    o1 = (m == 1) ? $2 : $1; o2 = (m == 3) ? $2 : $3; if (m == 2) { o1 = $1; o2 = $3 }
    if ($m < 60 || $m < 2 * o1 || $m < 2 * o2) print "none"
    else print (m == 1 ? "red" : m == 2 ? "green" : "blue") }'
}

for f in plain fancy_a fancy_t fancy_red none; do
  [ -f $f.ppm ] || { complain "no $f.ppm"; cat "$top/out" "$top/err"; exit 1; }
done
read -r W H <<<"$(identify -format '%w %h' plain.ppm)"
cx=$((W / 2))
cy=$((H / 2))
background="16 48 96"
# Off the centre by a twelfth of the window: beside the atoms' highlight.
ox=$((cx + W / 12))
oy=$((cy + H / 12))
expect() {  # file colour what
  local got
  got=$(pixel "$1" $ox $oy)
  [ "$(dominant "$got")" = "$2" ] || complain "$3: ($ox, $oy) is $got, not $2"
}
expect plain.ppm red "plain triad"
expect fancy_a.ppm green "fancy triad of A"
expect fancy_t.ppm blue "fancy triad of T"
expect fancy_red.ppm red "base A after its atom turned red"
[ "$(pixel none.ppm $cx $cy)" = "$background" ] || complain "no triads: centre is $(pixel none.ppm $cx $cy)"
for f in plain fancy_a; do
  [ "$(pixel $f.ppm 2 2)" = "$background" ] || complain "$f: corner is $(pixel $f.ppm 2 2)"
done
if [ "$fail" -ne 0 ]; then
  cat "$top/out" "$top/err"
  exit 1
fi
echo "triads drawn where they should be"
