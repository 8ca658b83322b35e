#!/usr/bin/env bash
# `select on` in a real view window, driven by xdotool on a screen of its
# own (no window manager): three straight components, an action on the top
# and middle ones. A click on the middle one runs its action once, on the
# release; a press on it dragged to the background, or released over the
# top one, runs nothing; a click on the top one runs its own; after
# `select off` a click runs nothing. While the mouse hovers the middle one
# its wire tube, 1.3 times as thick, shows white just outside the tube,
# and nothing shows there around the top one. Output is read from standard
# output under "-nomonitor -echo"; the picture from `imgout`.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
for tool in xdotool Xvfb xwininfo convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
done
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
start_private_screen

# Three open components along x from -3 to 3 at y = 2, 0 and -2.
awk 'BEGIN { for (c = 0; c < 3; c++) { if (c) print ""
    for (i = 0; i <= 12; i++) printf "%.2f %.2f 0\n", -3 + 0.5 * i, 2 - 2 * c } }' >lines.txt
radius=0.15

move_to() {  # world x, y
  xdotool mousemove --window "$view" "$(window_x "$1")" "$(window_y "$2")"
  sleep 0.3
}

{
  printf '%s\n' 'load lines.txt' 'scale = 1' "cyl-rad = $radius" 'background = 0' \
    'select action 0 "top" "echo clicked top"' 'select action 1 "middle" "echo clicked middle"' \
    'select on' 'display' 'echo ready'
  view=$(window_named "^Quorvane$")
  [ -n "$view" ] || { echo "no view window" >&2; printf 'stop\n'; exit 1; }
  sleep 1
  read -r W H <<<"$(window_size "$view")"
  echo "$W $H" >"$top/size"
  move_to 1.05 0         # hover the middle component
  move_to 1 0
  printf 'imgout hover.png\n'
  sleep 1
  xdotool click 1        # press and release over it: its action, once
  sleep 0.3
  printf 'echo after click\n'
  sleep 0.3
  move_to 1.05 0
  xdotool mousedown 1
  sleep 0.2
  move_to 1 1            # dragged to the background: cancelled
  xdotool mouseup 1
  sleep 0.3
  printf 'echo after drag\n'
  sleep 0.3
  move_to 1 0
  move_to 1.05 0
  xdotool mousedown 1
  sleep 0.2
  move_to 1 2            # released over the top component: nothing
  xdotool mouseup 1
  sleep 0.3
  printf 'echo after other\n'
  sleep 0.3
  move_to 1.05 2
  move_to 1 2
  xdotool click 1        # the top component's action
  sleep 0.3
  printf '%s\n' 'echo after top' 'select off'
  sleep 0.3
  move_to 1.05 0
  move_to 1 0
  xdotool click 1        # selection off: the view's own mouse
  sleep 0.3
  printf '%s\n' 'echo end' 'stop'
} | env HOME="$top/home" "$build/Quorvane" -stdin -echo -nomonitor >"$top/out" 2>"$top/err"
status=$?

fail=0
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
expected=(ready "clicked middle" "after click" "after drag" "after other" "clicked top" "after top" end)
next=1
for want in "${expected[@]}"; do
  found=$(tail -n "+$next" "$top/out" | grep -nxF -- "$want" | head -n 1 | cut -d: -f1)
  if [ -z "$found" ]; then
    echo "missing from the output after line $((next - 1)): [$want]"
    fail=1
    break
  fi
  next=$((next + found))
done
for once in "clicked middle" "clicked top"; do
  count=$(grep -cxF -- "$once" "$top/out")
  [ "$count" -eq 1 ] || { echo "[$once] came $count times"; fail=1; }
done

# White pixels in the band between 1.1 and 1.5 times the tube's radius on
# either side of a component's axis, over 60 pixels left of the mouse.
if [ -f hover.png ] && [ -s "$top/size" ]; then
  read -r W H <"$top/size"
  white_in_band() {  # world y of the axis
    local axis pixels inner outer left count=0 edge
    axis=$(window_y "$2")
    pixels=$(awk -v h="$H" -v r="$radius" 'BEGIN { t = 8 * sin(atan2(1, 1) * 4 / 6) / cos(atan2(1, 1) * 4 / 6)
      printf "%.3f", r * h / 2 / t }')
    inner=$(awk -v p="$pixels" 'BEGIN { printf "%d", p * 1.1 + 1 }')
    outer=$(awk -v p="$pixels" 'BEGIN { printf "%d", p * 1.5 + 1 }')
    left=$(($(window_x 1) - 70))
    for edge in $((axis - outer)) $((axis + inner)); do
      count=$((count + $(convert "$1" -crop "60x$((outer - inner))+$left+$edge" +repage txt:- |
        grep -c '#FFFFFF')))
    done
    echo "$count"
  }
  hovered=$(white_in_band hover.png 0)
  other=$(white_in_band hover.png 2)
  [ "$hovered" -gt 20 ] || { echo "the hovered component's wire tube: $hovered white pixels around it"; fail=1; }
  [ "$other" -eq 0 ] || { echo "$other white pixels around the component not hovered"; fail=1; }
  # The link itself is drawn: the middle of the hovered tube is not the background.
  centre=$(convert hover.png -crop "1x1+$(($(window_x 1) - 40))+$(window_y 0)" +repage txt:- | tail -n 1)
  case "$centre" in *"#000000"*) echo "no tube at the hovered component: $centre"; fail=1 ;; esac
else
  echo "no picture while hovering"
  fail=1
fi

if [ "$fail" -ne 0 ]; then
  [ -f hover.png ] && cp hover.png "${QV_PICTURE_FOLDER:-$build/tests}/select_hover.png" 2>/dev/null
  echo "---- output ----"
  cat "$top/out"
  echo "---- errors ----"
  cat "$top/err"
  exit 1
fi
cp hover.png "${QV_PICTURE_FOLDER:-$build/tests}/select_hover.png" 2>/dev/null
exit 0
