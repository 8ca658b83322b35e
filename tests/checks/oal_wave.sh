#!/usr/bin/env bash
# OpenAL Soft's wave back end as the sound card, measured by sox: with the
# device open and no source on the output is silent; with the ping looping
# at a point in front of the listener it carries a tone; a source fading in
# over 2 s after a 1 s delay is silent in its first second.
. "$(dirname "$0")/live_program.sh"
command -v sox >/dev/null || { echo "missing sox (Debian package sox)"; exit 1; }
fail=0
complain() {
  echo "$*"
  fail=1
}

# Runs the lines, the ones after "wait" a second and a half later, with
# OpenAL writing what it plays to NAME.wav.
play_into() {  # name, lines before the wait, lines after
  local name=$1 before=$2 after=$3
  printf '[wave]\nfile = %s\n' "$top/work/$name.wav" >"$top/$name.conf"
  {
    wait_for_view_window
    printf '%s\n' "$before"
    sleep 1.5
    printf '%s\n' "$after"
  } | env HOME="$top/home" ALSOFT_DRIVERS=wave ALSOFT_CONF="$top/$name.conf" \
    "$build/Quorvane" -stdin -nomonitor >"$top/$name.out" 2>"$top/$name.err"
  [ -s "$name.wav" ] || complain "$name: OpenAL wrote no wave file"
}

# The largest absolute sample of the first `seconds' of a file.
peak() {  # file, seconds
  sox "$1" -n trim 0 "$2" stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'
}

play_into silent "oal init" "oal close"
s=$(peak silent.wav 1)
awk -v p="${s:-1}" 'BEGIN { exit !(p == 0) }' || complain "no source on, yet a peak of $s"

play_into tone "oal init source 0 wav sound/ping position 0 0 -2 on" "oal close"
t=$(peak tone.wav 1.2)
awk -v p="${t:-0}" 'BEGIN { exit !(p > 0.05) }' || complain "the ping plays at a peak of only $t"
grep -q 'source 0 at position (0.000, 0.000, -2.000) turned on' "$top/tone.out" ||
  complain "no turned-on line: $(cat "$top/tone.out")"

play_into fade "oal init fadein 2 start 1 source 0 wav sound/hum attach bead 0 on" \
  "unknot 20 3
go 30"
f=$(peak fade.wav 0.8)
awk -v p="${f:-1}" 'BEGIN { exit !(p < 0.001) }' || complain "the delayed fade is heard at once ($f)"

for name in silent tone fade; do
  [ -s "$top/$name.err" ] && complain "$name: standard error: $(cat "$top/$name.err")"
done
exit $fail
