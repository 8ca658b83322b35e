#!/usr/bin/env bash
# The right-button menus on real windows (xdotool on a screen of its own, no
# window manager): none on the view window, the menu on the control panel and
# on the command window; Window layout > left run as the line "wlay left"
# (seen under "-echo" in the "-log" file) and placing the windows as that
# layout does (read by xwininfo); "exit" ending the program.
# GLUT's menus are override-redirect windows named "freeglut menu"; only the
# open ones are visible. Entries are rows of one height inside a border of 2.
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

env HOME="$top/home" "$build/Quorvane" -log -echo >"$top/out" 2>"$top/err" &
program=$!
fail=0
report() {
  echo "---- log ----"; cat "$top/work/QVput.log" 2>/dev/null
  echo "---- output ----"; cat "$top/out"
  echo "---- errors ----"; cat "$top/err"
}
give_up() {
  echo "$1"
  kill "$program" 2>/dev/null
  report
  exit 1
}
command_window=$(window_named "Quorvane Command Window")
panel_window=$(window_named "Quorvane Control Panel")
view_window=$(window_named "^Quorvane$")
[ -n "$command_window" ] && [ -n "$panel_window" ] && [ -n "$view_window" ] ||
  give_up "the windows did not open"
sleep 0.5  # the memo scripts replayed after start-up

# "X Y W H" of a window.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
open_menus() {
  xdotool search --onlyvisible --name "^freeglut menu$" 2>/dev/null
}
# Waits until COUNT menus are open; prints the id of the newest (not in $2).
wait_for_menus() {
  local count=$1 known=${2:-}
  for _ in $(seq 30); do
    local ids
    ids=$(open_menus)
    if [ "$(echo "$ids" | grep -c .)" -eq "$count" ]; then
      for id in $ids; do
        [[ " $known " == *" $id "* ]] || { echo "$id"; return 0; }
      done
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Right-click 50 pixels inside a window.
right_click_in() {
  read -r x y _ _ < <(geometry "$1")
  xdotool mousemove $((x + 50)) $((y + 50)) sleep 0.2 click 3
}
# The middle of row ROW of a menu of ROWS entries.
row_point() {
  local menu=$1 row=$2 rows=$3 x y w h
  read -r x y w h < <(geometry "$menu")
  local step=$(((h - 4) / rows))
  echo "$((x + 20)) $((y + 2 + row * step + step / 2))"
}
# A left click where no window is closes an open menu.
close_menus() {
  xdotool mousemove 1279 1020 sleep 0.1 click 1
  sleep 0.3
}

# No menu on the view window.
right_click_in "$view_window"
sleep 0.6
[ -z "$(open_menus)" ] || { echo "a menu opened on the view window"; fail=1; close_menus; }

# The main menu on the control panel; the same one opens on the command window.
right_click_in "$panel_window"
panel_menu=$(wait_for_menus 1) || give_up "no menu on the control panel"
close_menus

# Window layout > left from the command window.
right_click_in "$command_window"
main=$(wait_for_menus 1) || give_up "no menu on the command window"
[ "$main" = "$panel_menu" ] || { echo "another menu on the command window than on the panel"; fail=1; }
read -r x y < <(row_point "$main" 0 10)
xdotool mousemove "$x" "$y" sleep 0.1 mousemove $((x + 5)) "$y"
layout=$(wait_for_menus 2 "$main") || give_up "the Window layout submenu did not open"
read -r x y < <(row_point "$layout" 1 10)
xdotool mousemove "$x" "$y" sleep 0.2 click 1
sleep 1
[ -z "$(open_menus)" ] || { echo "the menus stayed open after the choice"; fail=1; close_menus; }
view_after=$(geometry "$view_window")
command_after=$(geometry "$command_window")
panel_after=$(geometry "$panel_window")
[ "$view_after" = "298 23 979 979" ] || { echo "view after left: $view_after"; fail=1; }
[ "$command_after" = "4 614 290 388" ] || { echo "command after left: $command_after"; fail=1; }
[ "$panel_after" = "4 23 290 566" ] || { echo "panel after left: $panel_after"; fail=1; }

# exit, the last entry of the main menu.
right_click_in "$command_window"
main=$(wait_for_menus 1) || give_up "no menu on the moved command window"
read -r x y < <(row_point "$main" 9 10)
xdotool mousemove "$x" "$y" sleep 0.2 click 1
expect_program_end "$program" "the exit entry" || fail=1

log="$top/work/QVput.log"
[ "$(grep -cxF "wlay left" "$log")" -eq 1 ] || { echo "the log does not show [wlay left] once"; fail=1; }
grep -q "Exiting Quorvane" "$log" || { echo "the log does not show the exit"; fail=1; }
[ "$fail" -eq 0 ] || { report; exit 1; }
