#!/usr/bin/env bash
# Started with -sstereo, the control panel inside the view takes a real left
# click on one of its widgets: the footer's reset button, two pixels a panel
# unit from the view's lower left corner, runs its line (shown by -echo).
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool xwininfo Xvfb
enter_check_folder
start_private_screen

mkfifo "$top/in"
env HOME="$top/home" "$build/Quorvane" -sstereo -stdin -echo -nomonitor <"$top/in" \
  >"$top/out" 2>"$top/err" &
program=$!
exec 7>"$top/in"
fail=0
# Waits up to 10 s for a whole line of the output.
wait_line() {
  for _ in $(seq 100); do
    grep -qxF "$1" "$top/out" && return 0
    sleep 0.1
  done
  return 1
}
view=$(window_named "^Quorvane$")
[ -n "$view" ] || give_up "the view window did not open"
wait_line "panel set disp" || give_up "the stereo set-up script did not run"
read -r h < <(xwininfo -id "$view" | awk '/Height:/ { print $2 }')
[ "${h:-0}" -gt 700 ] || give_up "view window height ${h:-none}"
# Where the reset button lies, from the listing (panel units).
printf 'panel info\necho listed\n' >&7
wait_line "listed" || give_up "no panel listing"
read -r bx by bw bh < <(awk 'index($0, "BUTTON reset/reset at (") == 1 {
    gsub(/[(),]/, " "); print $4, $5, $7, $8; exit }' "$top/out")
[ -n "${bh:-}" ] || give_up "no reset button listed"
before=$(grep -c 'reset$' "$top/out")
cx=$(awk -v x="$bx" -v w="$bw" 'BEGIN { printf "%d", 2 * (x + w / 2) }')
cy=$(awk -v y="$by" -v b="$bh" -v h="$h" 'BEGIN { printf "%d", h - 1 - 2 * (y + b / 2) }')
xdotool mousemove --window "$view" "$cx" "$cy" sleep 0.2 click 1
ran=0
for _ in $(seq 50); do
  [ "$(grep -c 'reset$' "$top/out")" -gt "$before" ] && { ran=1; break; }
  sleep 0.1
done
[ "$ran" -eq 1 ] || { echo "the click at ($cx, $cy) on the panel's reset ran nothing"; fail=1; }
finish_fed_program
