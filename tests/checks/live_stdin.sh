#!/usr/bin/env bash
# With a display and -stdin the program keeps serving its windows while it
# waits for the next input line: the view window is up and a timed command
# fires between two lines that arrive a second and a half apart. It serves
# them between lines too, when the next line is already waiting: with all
# lines in the pipe at once, a timed command fires among them and the view
# window, grabbed while the lines still run, shows the link they loaded on
# the background they set.
. "$(dirname "$0")/live_program.sh"
{
  wait_for_view_window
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
show_run() {
  echo "---- output ----"
  cat "$top/out"
  echo "---- errors ----"
  cat "$top/err"
}
[ "$fail" -eq 0 ] || show_run

# A trefoil of 60 beads around the origin, at most 3 from it.
awk 'BEGIN { pi = atan2(0, -1)
  for (i = 0; i < 60; i++) { s = 2 * pi * i / 60; r = 2 + cos(3 * s)
    printf "%.6f %.6f %.6f\n", r * cos(2 * s), r * sin(2 * s), -sin(3 * s) } }' >tre.txt
for tool in import Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
done
# A screen of its own, so that the window grabbed is this program's and no
# other test's.
start_private_screen
# Every line is in the pipe before the program reads the first; the naps
# keep it busy for about two seconds, and the pipe stays open a little
# longer so that the window is still there when it is grabbed.
{
  printf '%s\n' 'background = rgbi:16/48/96' 'load tre.txt' 'tfunc 0.2 "echo fired"'
  for _ in $(seq 200); do printf 'nap 0.01\n'; done
  printf 'echo after\n'
  sleep 1
} | env HOME="$top/home" "$build/Quorvane" -stdin -echo -nomonitor >"$top/out" 2>"$top/err" &
runner=$!
sleep 1
xwininfo -name Quorvane >"$top/view" 2>&1
import -window root "$top/screen.ppm" 2>"$top/import"
wait $runner
status=$?
fail2=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail2=1; }
fired=$(grep -nxF 'fired' "$top/out" | cut -d: -f1)
after=$(grep -nxF 'after' "$top/out" | cut -d: -f1)
if [ -z "$fired" ] || [ -z "$after" ] || [ "$fired" -ge "$after" ]; then
  echo "the timed command did not fire while lines kept arriving"
  fail2=1
fi
x=$(sed -n 's/.*Absolute upper-left X: *//p' "$top/view")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' "$top/view")
w=$(sed -n 's/.*Width: *//p' "$top/view")
h=$(sed -n 's/.*Height: *//p' "$top/view")
if [ -z "$x" ] || [ -z "$w" ] || [ ! -s "$top/screen.ppm" ]; then
  echo "no view window to grab while the lines ran"
  cat "$top/view" "$top/import"
  fail2=1
else
  # "R G B" of the screen at (x, y).
  screen_pixel() {
    convert "$top/screen.ppm" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
      sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
  }
  corner=$(screen_pixel $((x + 5)) $((y + 5)))
  [ "$corner" = "16 48 96" ] || { echo "view window corner $corner, not the background 16 48 96"; fail2=1; }
  # The trefoil's tube crosses the window a little left of its centre; its
  # colour is an orange, red above green above blue.
  read -r r g b <<<"$(screen_pixel $((x + w / 2 - 10)) $((y + h / 2 - 10)))"
  if [ -z "$r" ] || [ "$r $g $b" = "16 48 96" ] || [ "$r" -le "$b" ] || [ "$g" -lt "$b" ] || [ "$r" -lt "$g" ]; then
    echo "no link shown in the view window while the lines ran: ($r $g $b)"
    fail2=1
  fi
fi
[ "$fail2" -eq 0 ] || show_run
[ "$fail" -eq 0 ] && [ "$fail2" -eq 0 ]
