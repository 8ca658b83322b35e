#!/usr/bin/env bash
# The panel's EPS dump, written by `panel psout' from a running program
# with the window open, is PostScript that ghostscript renders without
# error: the whole panel, a band of it, and a page whose labels hold
# "(", ")" and "\" (user buttons), which must be escaped.
set -u
build=${1:?build folder}
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"
  exit 77
fi
command -v gs >/dev/null 2>&1 || { echo "missing gs (see .ci/packages.sh)"; exit 1; }
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work/interface"
cd "$top/work" || exit 1
: >interface/init.qvs
: >ent-buttons.qvs
cat >lines.in <<'LINES'
panel set MAIN
panel psout whole
panel set DYNA
panel psout band 100 200
button MAIN x(y)z\w nop -2 100 150 8 4 0
panel set MAIN
panel psout escaped
LINES
env HOME="$top/home" "$build/Quorvane" -stdin -nomonitor <lines.in >out 2>err
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
for name in whole band escaped; do
  file=$name.eps
  if [ ! -s "$file" ]; then
    echo "no $file written"
    fail=1
    continue
  fi
  head -1 "$file" | grep -q '^%!PS-Adobe-[0-9.]* EPSF-[0-9.]*' || { echo "$file: no EPS first line"; fail=1; }
  grep -q '^%%BoundingBox: [0-9-]* [0-9-]* [0-9-]* [0-9-]*' "$file" || { echo "$file: no bounding box"; fail=1; }
  grep -q '^showpage' "$file" || { echo "$file: no showpage"; fail=1; }
  if ! gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$file" >"gs_$name" 2>&1; then
    echo "ghostscript fails on $file:"
    cat "gs_$name"
    fail=1
  fi
done
grep -qF '(x\(y\)z\\w) show' escaped.eps || { echo "the label's ( ) \\ are not escaped"; fail=1; }
if [ "$fail" -ne 0 ]; then
  echo "---- output ----"; cat out
  echo "---- errors ----"; cat err
fi
exit "$fail"
