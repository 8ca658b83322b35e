#!/usr/bin/env bash
# Real clicks and typing on the control panel's own widgets (xdotool on a
# screen of its own, positions from `winfo` and `panel info`):
# - user buttons on the Main page: a flag-1 button runs its line on the
#   first press only and stays; a flag-8 button runs its line and is removed,
#   so a second click at its place runs nothing;
# - an int slider (dstep): a double click on its value box opens the typing
#   field, a typed value and Return set the variable; a double click on its
#   label box gives the default back;
# - the max-dr wheel of the Dynamics page: a typed value above close warns;
# - the memo: the page shown at exit is written to the preferences folder
#   and the next start comes up on it.
set -u
build=${1:?build folder}
. "$(dirname "$0")/private_screen.sh"
need_tools xdotool xwininfo Xvfb
enter_check_folder
start_private_screen
fail=0

start_program() {
  start_fed_program "$build"
  panel=$(window_named "^Quorvane Control Panel$")
  [ -n "$panel" ] || give_up "the panel window did not open"
}
# "X Y W H" of a panel object of `panel info` by its kind and label.
object_box() {
  run "panel info"
  since_mark | awk -v want="$1" 'index($0, want " at (") == 1 {
      gsub(/[(),]/, " "); n = split($0, f, " ")
      for (i = 1; i <= n; i++) if (f[i] == "at") { print f[i+1], f[i+2], f[i+4], f[i+5]; exit } }'
}
click_at() {  # panel units x y, clicks
  xdotool mousemove --window "$panel" "$(px "$1")" "$(py "$2")"
  sleep 0.1
  if [ "${3:-1}" -eq 2 ]; then
    xdotool click --repeat 2 --delay 60 1
  else
    xdotool click 1
  fi
  sleep 0.3
}
# Double click on a slider's value box, type the text, Return. The value box
# lies left of the label box, whose width is one of two: a point inside both.
type_into() {  # kind-and-label, text
  local x y w h
  read -r x y w h < <(object_box "$1")
  [ -n "${h:-}" ] || give_up "no [$1] on the page"
  click_at "$(awk -v x="$x" -v w="$w" 'BEGIN { print x + w - 28 }')" \
    "$(awk -v y="$y" -v h="$h" 'BEGIN { print y + h / 2 }')" 2
  xdotool windowfocus --sync "$panel" 2>/dev/null
  xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 20 "$2"
  xdotool key Return
  sleep 0.3
}
expect_count() {  # what, line, count
  local got
  got=$(grep -cxF "$2" "$top/out")
  [ "$got" -eq "$3" ] || { echo "$1: [$2] $got times, not $3"; fail=1; }
}

# ---- user buttons, sliders and the warning ----
start_program
read_scales
run 'button Main once "echo ran once" 50 215 30 10 1'
run 'button Main gone "echo ran gone" 50 200 30 10 8'
click_at 65 220
click_at 65 220
click_at 65 205
click_at 65 205
run "panel info"
expect_count "the flag-1 button" "ran once" 1
expect_count "the flag-8 button" "ran gone" 1
since_mark | grep -q '^BUTTON once/once at' || { echo "the flag-1 button went away"; fail=1; }
since_mark | grep -q '^BUTTON gone/' && { echo "the flag-8 button stayed"; fail=1; }

default=$(parameter dstep)
type_into "SLIDER  dstep" 7
[ "$(parameter dstep)" = 7 ] || { echo "typed 7 into dstep: $(parameter dstep)"; fail=1; }
read -r x y w h < <(object_box "SLIDER  dstep")
click_at "$(awk -v x="$x" -v w="$w" 'BEGIN { print x + w - 4 }')" \
  "$(awk -v y="$y" -v h="$h" 'BEGIN { print y + h / 2 }')" 2
[ "$(parameter dstep)" = "$default" ] ||
  { echo "the label's double click gave dstep $(parameter dstep), not $default"; fail=1; }

run "panel set Dyna"
type_into "SLIDER  max-dr" 0.5
[ "$(parameter max-dr)" = 0.500000 ] || { echo "typed 0.5 into max-dr: $(parameter max-dr)"; fail=1; }
grep -qF "cannot maintain knot type during relaxation if max-dr >= close" "$top/out" "$top/err" ||
  { echo "no max-dr warning"; fail=1; }

# ---- the memo of the page ----
run "panel set Surf"
run "panel info"
shown=$(since_mark | sed -n 's/^Current control panel is \([0-9]*\),.*/\1/p')
end_fed_program
[ "$fail" -eq 0 ] || report
memo=$(find "$top/home" -name cpanel.qvs | head -n 1)
if [ -z "$memo" ]; then
  echo "no cpanel.qvs under HOME"; fail=1
else
  # The listing gives the page's mask, the memo its number.
  page=0
  while [ $((1 << page)) -lt "${shown:-0}" ] && [ "$page" -lt 31 ]; do page=$((page + 1)); done
  grep -qx "panel set $page 0" "$memo" ||
    { echo "the memo does not set page $page (mask $shown):"; cat "$memo"; fail=1; }
fi
start_program
run "panel info"
again=$(since_mark | sed -n 's/^Current control panel is \([0-9]*\),.*/\1/p')
if [ -z "$shown" ] || [ "$again" != "$shown" ]; then
  echo "page $shown at exit, page $again at the next start"; fail=1
fi
finish_fed_program
