# Shared by the display checks (sourced): a screen of their own, so that the
# windows they look at or signal are this program's and no other test's.
# shellcheck shell=bash

# Starts Xvfb on a free display, points DISPLAY at it, and replaces the exit
# trap with one that stops it and removes the folder $top; exits when no
# screen comes up.
start_private_screen() {
  # -noreset: a client that closes its connection must not make the server
  # start over while the next one connects.
  Xvfb -displayfd 6 -screen 0 1280x1024x24 -nolisten tcp -noreset 6>"$top/display" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$top"' EXIT
  # The number is ready with its newline: a part of it names another screen.
  for _ in $(seq 100); do
    [ "$(wc -l <"$top/display")" -ge 1 ] && break
    sleep 0.05
  done
  [ "$(wc -l <"$top/display")" -ge 1 ] || { echo "no screen of its own"; exit 1; }
  export DISPLAY=":$(head -n 1 "$top/display")"
}

# The id of the first window of that name (a pattern), waiting for it to open.
window_named() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# Waits up to 5 s for the process $1 to end, else stops it. Says what went
# wrong after $2 (the action that should end it) and returns 1 when it did
# not end or ended with a status other than $3 (default 0).
expect_program_end() {
  local program=$1 expected=${3:-0} ended=0 status
  for _ in $(seq 50); do
    kill -0 "$program" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  if [ "$ended" -ne 1 ]; then
    echo "$2 did not end the program"
    kill "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    return 1
  fi
  wait "$program"
  status=$?
  [ "$status" -eq "$expected" ] || { echo "exit status $status after $2"; return 1; }
}

# Sends the line $1 (default exit) to the fed program, closes its input and
# expects that to end it; when it does not, the check fails.
end_fed_program() {
  printf '%s\n' "${1:-exit}" >&7
  exec 7>&-
  expect_program_end "$program" "${1:-exit}" || fail=1
}
# Ends the check: what the program printed when anything failed, else the
# message $1.
finish_check() {
  if [ "$fail" -ne 0 ]; then
    report
    exit 1
  fi
  [ -z "${1:-}" ] || echo "$1"
  exit 0
}
finish_fed_program() {
  end_fed_program "${1:-exit}"
  finish_check "${2:-}"
}

# Ends the check when one of the tools it names is not installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
  done
}

# A temporary folder $top with home/ and work/, removed at exit, and the
# working folder in it.
enter_check_folder() {
  top=$(mktemp -d)
  trap 'rm -rf "$top"' EXIT
  mkdir -p "$top/home" "$top/work"
  cd "$top/work" || exit 1
}

# What the program fed through $top/in printed, and giving up on it.
report() {
  echo "---- output ----"; cat "$top/out"
  echo "---- errors ----"; cat "$top/err"
}
give_up() {
  echo "$1"
  exec 7>&-
  kill "$program" 2>/dev/null
  report
  exit 1
}

# Starts the program of the build folder $1 reading its lines from the fifo
# $top/in (written through descriptor 7), echoing them, its output in
# $top/out and $top/err; $program is its process.
start_fed_program() {
  rm -f "$top/in"
  mkfifo "$top/in"
  env HOME="$top/home" "$1/Quorvane" -stdin -echo -nomonitor <"$top/in" \
    >"$top/out" 2>"$top/err" &
  program=$!
  exec 7>"$top/in"
}
# The fed program of the build folder $1 with its panel window in $panel
# and, given "view", its view window in $view; gives up when one does not
# open. The check's failures count in $fail through complain.
start_panel_program() {  # build [view]
  start_fed_program "$1"
  panel=$(window_named "^Quorvane Control Panel$")
  [ -n "$panel" ] || give_up "no panel window"
  if [ "${2:-}" = view ]; then
    view=$(window_named "^Quorvane$")
    [ -n "$view" ] || give_up "no view window"
  fi
  fail=0
}
complain() { echo "$1"; fail=1; }

# Sends a line to the fed program and waits (up to 10 s) for the echo of a
# marker after it, so that everything the line printed is in the files.
# Only lines after the send count: a run inside $(...) cannot raise the
# caller's marker, so the same number can come again.
before=0
marker=0
run() {
  marker=$((marker + 1))
  before=$(wc -l <"$top/out")
  printf '%s\necho mark %d\n' "$1" "$marker" >&7
  for _ in $(seq 100); do
    tail -n +$((before + 1)) "$top/out" | grep -qx "mark $marker" && return 0
    sleep 0.1
  done
  give_up "no answer to [$1]"
}
# Lines the last line sent printed.
since_mark() { tail -n +$((before + 1)) "$top/out"; }
# The value `parameters NAME` gives for a named parameter.
parameter() {
  run "parameters $1"
  since_mark | sed -n "s/^$1 = //p" | head -n 1
}
# Panel units to the panel window's pixels (read_scales first), from
# winfo's size and bounds.
read_scales() {
  run winfo
  read -r pw ph mx my < <(since_mark | sed -n \
    's/^cpanel:.*size = (\([0-9]*\), \([0-9]*\)).*max = (\([0-9.]*\), \([0-9.]*\)).*/\1 \2 \3 \4/p')
  [ -n "${my:-}" ] || give_up "no panel bounds from winfo"
}
px() { awk -v u="$1" -v w="$pw" -v m="$mx" 'BEGIN { printf "%d", u * w / m }'; }
py() { awk -v v="$1" -v h="$ph" -v m="$my" 'BEGIN { printf "%d", h - v * h / m }'; }
# A click in the middle of the box x, y, w, h (panel units) of the window
# $panel, then a pause.
click_panel_box() {
  xdotool mousemove --window "$panel" "$(px "$(awk -v x="$1" -v w="$3" 'BEGIN { print x + w / 2 }')")" \
    "$(py "$(awk -v y="$2" -v h="$4" 'BEGIN { print y + h / 2 }')")" sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
  sleep 0.5
}

# A left click at point x, y (from the top left) of the window $view, then
# a pause for the program to handle it.
click_view_at() { xdotool mousemove --window "$view" "$1" "$2" sleep 0.2 click 1 sleep 0.5; }
# The width and height of a window.
window_size() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'
}
# Window pixel (from the top left) of world point (x, y, 0) under the
# start-up camera (60 degrees, the eye at distance 8) and scale 1.
window_x() { awk -v w="$W" -v h="$H" -v x="$1" 'BEGIN { t = 8 * sin(atan2(1, 1) * 4 / 6) / cos(atan2(1, 1) * 4 / 6)
  printf "%d", w / 2 * (1 + x / (t * w / h)) }'; }
window_y() { awk -v h="$H" -v y="$1" 'BEGIN { t = 8 * sin(atan2(1, 1) * 4 / 6) / cos(atan2(1, 1) * 4 / 6)
  printf "%d", h / 2 * (1 - y / t) }'; }
