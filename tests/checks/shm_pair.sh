#!/usr/bin/env bash
# Two real processes of -shm: the parent relays the lines of its standard
# input to the child through shared memory. Slots A to E run in that order;
# a second slot-A line written before the child's next poll replaces the
# first; a line of exactly 96 characters is relayed, a longer one and a line
# of no kind are refused; value lines are taken without a word; "?" and
# `shm status` make the other side identify itself through espeak-ng (here a
# recording one that lacks both voices, so each falls back to its default).
# "#quit", the end of input and the child's own exit each end both
# processes, the parent with status 102, and every start and closing line is
# printed once.
# Usage: shm_pair.sh BUILD         -nographics: the child sleeps between polls
#        shm_pair.sh BUILD cel     -cel under a screen of its own
#        shm_pair.sh BUILD glut    GLUT's event loop (a timer polls), with
#                                  -stdin, which the child does not read
set -u
build=$(cd "${1:?build folder}" && pwd)
mode=${2:-nographics}
. "$(dirname "$0")/private_screen.sh"
enter_check_folder
trap 'exec 3>&- 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$top"' EXIT
xvfb=
case $mode in
  nographics) args=(-shm -nographics) ;;
  cel) args=(-shm -cel -nomonitor -nopanel) ;;
  glut) args=(-shm -stdin -nomonitor -nopanel) ;;
  *) echo "unknown mode $mode"; exit 1 ;;
esac
if [ "$mode" != nographics ]; then
  need_tools Xvfb
  start_private_screen
  trap 'exec 3>&- 2>/dev/null; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$top"' EXIT
fi

# A speech program that records its arguments and knows no voice.
mkdir -p "$top/bin"
cat >"$top/bin/espeak-ng" <<EOF
#!/bin/sh
[ "\$1" != --voices ] || exit 0
printf '%s|' "\$@" >>"$top/spoken"
echo >>"$top/spoken"
[ "\$1" != -v ] || exit 1
EOF
chmod +x "$top/bin/espeak-ng"

fail=0
complain() {
  echo "$mode, $run: $1"
  fail=1
}

# Starts the pair reading the pipe $top/input (written through descriptor 3).
start_pair() {
  run=$1
  rm -f "$top/input" "$top/spoken"
  mkfifo "$top/input"
  env HOME="$top/home" PATH="$top/bin:$PATH" "$build/Quorvane" "${args[@]}" \
    <"$top/input" >"$top/out" 2>"$top/err" &
  program=$!
  exec 3>"$top/input"
  # The child runs what it finds once it polls; it tells its process id.
  printf '/echo child polling\n|QVpid\n' >&3
  await 'child polling' "$top/out"
  for _ in $(seq 100); do
    child=$(grep -A1 -xF 'child polling' "$top/out" | sed -n '2{/^[0-9][0-9]*$/p}')
    [ -n "$child" ] && break
    sleep 0.05
  done
  [ -n "$child" ] || complain "the child did not tell its process id"
}

# Waits up to 10 seconds for a line holding TEXT in the file.
await() {
  await_grep -F "$@"
}

# Waits for a line that is exactly TEXT.
await_line() {
  await_grep -xF "$@"
}

await_grep() {
  local how=$1
  for _ in $(seq 200); do
    grep -q "$how" -- "$2" "$3" 2>/dev/null && return 0
    sleep 0.05
  done
  complain "no \`$2' in $(basename "$3")"
  return 1
}

# Waits for the pair to end: the parent waits for its child, so its end is
# both ends. Its status must be 102.
await_end() {
  expect_program_end "$program" "$mode, $run: $1" 102 || fail=1
  [ -z "$child" ] || ! kill -0 "$child" 2>/dev/null || complain "the child is left after $1"
  exec 3>&-
}

# The number of lines of the output that are exactly TEXT.
lines_of() {
  grep -cxF -- "$1" "$top/out"
}

# Every start line once, the closing lines once each, and the notice of the
# side that ended first ($1) and no other.
check_start_and_end() {
  local first=$1 other=$2 text
  [ "$(grep -cE '^quit code is [0-9]+\.[0-9]{6}, status code is [0-9]+\.[0-9]{6}$' "$top/out")" -eq 1 ] ||
    complain "not one line of codes"
  for text in 'Shared memory segment allocated correctly (1024 bytes).' \
    'parent Quorvane (without graphics) reporting...' \
    'child Quorvane (with graphics) reporting...' \
    "$first Quorvane notifying $other Quorvane to quit" \
    'parent Quorvane closing...' 'child Quorvane closing...'; do
    [ "$(lines_of "$text")" -eq 1 ] || complain "\`$text' printed $(lines_of "$text") times, not once"
  done
  text="$other Quorvane notifying $first Quorvane to quit"
  [ "$(lines_of "$text")" -eq 0 ] || complain "\`$text' printed"
  # The poll durations: 108 numbers of milliseconds on one line.
  [ "$(grep -cE '^([0-9]+ ){108}$' "$top/out")" -eq 1 ] || complain "not one line of 108 poll durations"
  [ "$(lines_of 'child Quorvane closing...')" -eq 1 ] &&
    grep -A1 -xF 'child Quorvane closing...' "$top/out" | tail -n 1 | grep -qE '^([0-9]+ ){108}$' ||
    complain "the durations do not follow the child's closing line"
}

# ---- slots, values, refusals, identify requests, "#quit" ----
start_pair 'the slots'
printf '/echo slot A\r\n|echo slot B\r\n$echo slot C\n#echo slot D\n@echo slot E\n' >&3
await 'slot E' "$top/out"
[ "$(grep -xE 'slot [A-E]' "$top/out" | tr '\n' ' ')" = 'slot A slot B slot C slot D slot E ' ] ||
  complain "the slots did not run once each from A to E"

x90=$(printf '%090d' 0 | tr 0 x)
# Each in a slot of its own: a later line of the same slot would replace it.
printf 'scale=1.5\r\npar3 = 0.25\ncyl-rad 0.3\npar9=-2e-1\nhello there\n|echo %s\n$echo %s1\n' "$x90" "$x90" >&3
printf '@echo values done\n' >&3
await 'values done' "$top/out"
[ "$(lines_of "$x90")" -eq 1 ] || complain "the 96-character line did not run once"
[ "$(lines_of "${x90}1")" -eq 0 ] || complain "the 97-character line ran"
[ "$(lines_of ' *** Input line too long.')" -eq 1 ] || complain "the 97-character line was not refused once"
[ "$(lines_of " *** ignored line \`hello there'")" -eq 1 ] || complain "the line of no kind was not refused once"
[ "$(grep -c 'ignored line' "$top/out")" -eq 1 ] || complain "a value line was refused"

# One poll a second: both lines arrive between two polls, the second wins.
printf '/shm frequency 1\n' >&3
await 'update frequency limited to approximately 1Hz (minimum update interval 1000ms)' "$top/out"
printf '/echo first of two\n/echo second of two\n' >&3
await 'second of two' "$top/out"
[ "$(lines_of 'first of two')" -eq 0 ] || complain "the first of two slot-A lines ran"
printf '/shm frequency 67\n' >&3
await 'limited to approximately 67Hz' "$top/out"

# Neither voice is in the program's list, so each is left out and the
# default voice speaks.
printf '?\r\n' >&3
await_line 'this is child Quorvane|' "$top/spoken"
printf '/shm status\n' >&3
await_line 'this is parent Quorvane|' "$top/spoken"
expected='this is child Quorvane|
this is parent Quorvane|'
[ "$(cat "$top/spoken")" = "$expected" ] || complain "spoken: $(cat "$top/spoken")"

printf '#quit\r\n' >&3
await_end '#quit'
check_start_and_end parent child
[ "$fail" -eq 0 ] || { echo "---- output ----"; cat "$top/out"; echo "---- errors ----"; cat "$top/err"; }

# ---- the end of input ----
failed_before=$fail
fail=0
start_pair 'the end of input'
exec 3>&-
await_end 'the end of input'
check_start_and_end parent child
[ "$fail" -eq 0 ] || { echo "---- output ----"; cat "$top/out"; echo "---- errors ----"; cat "$top/err"; }
fail=$((fail | failed_before))

# ---- the child ends first; the parent, waiting for input, sees it ----
failed_before=$fail
fail=0
start_pair 'the child exits'
printf '/exit force\n' >&3
await_end 'exit force in the child'
check_start_and_end child parent
[ "$fail" -eq 0 ] || { echo "---- output ----"; cat "$top/out"; echo "---- errors ----"; cat "$top/err"; }
fail=$((fail | failed_before))
exit $fail
