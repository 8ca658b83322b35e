#!/usr/bin/env bash
# With a display and -stdin the program keeps serving its windows while it
# waits for the next input line: the view window is up and a timed command
# fires between two lines that arrive a second and a half apart.
set -u
build=${1:?build folder}
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"
  exit 77
fi
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
{
  printf 'tfunc 0.3 "echo fired"\n'
  sleep 0.8
  xwininfo -root -tree >"$top/tree" 2>&1
  sleep 0.7
  printf 'echo after\n'
} | env HOME="$top/home" "$build/Quorvane" -stdin -echo -nomonitor >"$top/out" 2>"$top/err"
status=$?
fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
grep -q '"Quorvane": (' "$top/tree" || { echo "no view window while input was awaited"; fail=1; }
fired=$(grep -nxF 'fired' "$top/out" | cut -d: -f1)
after=$(grep -nxF 'echo after' "$top/out" | cut -d: -f1)
if [ -z "$fired" ] || [ -z "$after" ] || [ "$fired" -ge "$after" ]; then
  echo "the timed command did not fire while the next line was awaited"
  fail=1
fi
if [ "$fail" -ne 0 ]; then
  echo "---- output ----"
  cat "$top/out"
  echo "---- errors ----"
  cat "$top/err"
fi
exit $fail
