#!/usr/bin/env bash
# A hang-up or user-2 signal interrupts the running program mildly, on its
# main thread: a hang-up runs the waiting interrupt script of the current
# folder and removes it, or without one stops the work like user-2 does; a
# signal that arrives while the program waits for input is served at once, one
# that arrives while a script runs stops it between two lines, and the program
# goes on reading its input. With a display and no -stdin, the program sits in
# GLUT's event loop and serves the signal there.
# Usage: signals.sh BUILD          the standard-input loop and scripts
#        signals.sh BUILD glut     GLUT's event loop, on a screen of its own
set -u
build=$(cd "${1:?build folder}" && pwd)
mode=${2:-stdin}
. "$(dirname "$0")/private_screen.sh"
top=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null; rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
fail=0

# Waits up to 5 seconds for a line holding TEXT in the output.
await() {
  for _ in $(seq 100); do
    grep -qF -- "$1" "$top/out" && return 0
    sleep 0.05
  done
  echo "no \`$1' in the output"
  fail=1
  return 1
}

if [ "$mode" = stdin ]; then
mkfifo "$top/input"
env HOME="$top/home" "$build/Quorvane" -nographics -stdin <"$top/input" >"$top/out" 2>"$top/err" &
program=$!
exec 3>"$top/input"

# While the program waits for input, with an interrupt script waiting.
echo 'echo ready' >&3
await ready
printf 'echo from the interrupt script\n' >qv-int.qvs00
kill -HUP $program
await '*** Caught HUP, (<qv-int.qvs00), from the interrupt script'
await 'interrupting mildly...'
[ ! -e qv-int.qvs00 ] || { echo "the interrupt script was not removed"; fail=1; }

# While a script runs: it stops between two lines.
{
  echo 'echo script started'
  for _ in $(seq 100); do echo 'nap 0.05'; done
  echo 'echo script ended'
} >slow.qvs
echo '<slow.qvs' >&3
await 'script started'
kill -USR2 $program
await '*** Caught USR2, (terminate) interrupting mildly...'

# Without an interrupt script (the number moved on to 01) a hang-up stops the
# work; the program still reads its input.
kill -HUP $program
await '*** Caught HUP, interrupting mildly...'
echo 'echo still reading' >&3
await 'still reading'
exec 3>&-
wait $program
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
! grep -qF 'script ended' "$top/out" || { echo "the script ran on after the signal"; fail=1; }
[ "$(grep -cF 'Caught' "$top/out")" -eq 3 ] || { echo "not three signals served once each"; fail=1; }
if [ "$fail" -ne 0 ]; then
  echo "---- output ----"; cat "$top/out"; echo "---- errors ----"; cat "$top/err"
fi
exit $fail
fi

# In GLUT's event loop, on a screen of its own.
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"
  exit 77
fi
command -v Xvfb >/dev/null 2>&1 || { echo "missing Xvfb (see .ci/packages.sh)"; exit 1; }
start_private_screen
printf 'echo interrupted in the event loop\nexit force\n' >qv-int.qvs00
env HOME="$top/home" "$build/Quorvane" -nomonitor -nopanel -start 'echo ready' </dev/null >"$top/out" 2>"$top/err" &
program=$!
if await ready; then
  kill -HUP $program
  await 'interrupted in the event loop'
fi
for _ in $(seq 100); do
  kill -0 $program 2>/dev/null || break
  sleep 0.05
done
if kill -0 $program 2>/dev/null; then
  echo "the interrupt script did not end the program"
  kill $program
  fail=1
fi
wait $program
[ ! -e qv-int.qvs00 ] || { echo "the interrupt script was not removed in the event loop"; fail=1; }
if [ "$fail" -ne 0 ]; then
  echo "---- output ----"; cat "$top/out"; echo "---- errors ----"; cat "$top/err"
fi
[ "$fail" -eq 0 ]
