#!/usr/bin/env bash
# The control panel window under real events (xdotool on a screen of its
# own, no window manager): it opens with its title and 428 x 825 size, and
# keys typed with the panel focused reach the command line (read from
# "-log"); a real drag on a slider thumb moves the value (the GL test
# PanelWindowLive, which builds the slider and serves the events, then
# checks the value).
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
for tool in xdotool xwininfo Xvfb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
done
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
start_private_screen
fail=0

# ---- the program's own panel ----
env HOME="$top/home" "$build/Quorvane" -log >"$top/out" 2>"$top/err" &
program=$!
panel=$(window_named "^Quorvane Control Panel$")
if [ -z "$panel" ]; then
  echo "the panel window did not open"
  kill "$program" 2>/dev/null
  cat "$top/out" "$top/err"
  exit 1
fi
sleep 0.5
size=$(xwininfo -id "$panel" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = "428x825" ] || { echo "panel window $size, not 428x825"; fail=1; }
xdotool windowfocus --sync "$panel"
sleep 0.1
xdotool type --delay 5 "echo typed in the panel"
xdotool key Return
sleep 0.2
xdotool type --delay 5 "winfo"
xdotool key Return
sleep 0.2
xdotool key Escape  # as in the command window: the end
expect_program_end "$program" "Esc in the panel window" || fail=1
log="$top/work/QVput.log"
for want in "Quorvane> echo typed in the panel" "typed in the panel" \
  "cpanel:  ID = 2, size = (428, 825), orig = (*), min = (0.00, 0.00), max = (160.00, 308.44)."; do
  found=0
  while IFS= read -r got; do
    # shellcheck disable=SC2053
    [[ "$got" == $want ]] && { found=1; break; }
  done <"$log"
  [ "$found" -eq 1 ] || { echo "missing from the log: [$want]"; fail=1; }
done
if [ "$fail" -ne 0 ]; then
  echo "---- log ----"; cat "$log"
  echo "---- output ----"; cat "$top/out"
  echo "---- errors ----"; cat "$top/err"
  exit 1
fi

# ---- a real drag on a slider's thumb ----
where="$top/thumb"
env HOME="$top/home" QV_PANEL_LIVE_FILE="$where" "$build/tests/unit_gl" \
  --gtest_filter=PanelWindowLive.ARealDragMovesTheThumb >"$top/live" 2>&1 &
live=$!
for _ in $(seq 100); do
  [ -s "$where" ] && break
  sleep 0.1
done
[ -s "$where" ] || { echo "the slider did not show"; kill "$live" 2>/dev/null; cat "$top/live"; exit 1; }
read -r x y travel <"$where"
panel=$(window_named "^Quorvane Control Panel$")
half=$((travel / 2))
xdotool mousemove --window "$panel" "$x" "$y"
sleep 0.1
xdotool mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove --window "$panel" $((x + half * step / 5)) "$y"
  sleep 0.05
done
xdotool mouseup 1
wait "$live"
status=$?
if [ "$status" -ne 0 ] || ! grep -q "value after the drag" "$top/live"; then
  echo "the drag test failed (status $status)"
  cat "$top/live"
  exit 1
fi
grep "value after the drag" "$top/live"
