#!/usr/bin/env bash
# The tones of `sound` read by sox: a circle of radius 5 in the xy plane,
# mono WAV and stereo AU (shorts and floats), of the right channels, rate
# and sample count, sounding at 44100 / 169 Hz with amplitude 0.5; a circle
# of radius 15 (amplitude 1.5) clips at full scale instead of wrapping.
. "$(dirname "$0")/media_common.sh"
need sox sox
need soxi sox

output=$(run_quorvane "unknot 80 5" "sound format wav" "sound c5 1" "sound format short" \
  "sound c5 1" "sound format float" "sound c5f 1" "unknot 80 15" "sound format wav" "sound c15 1")
cycles=$(awk 'BEGIN { printf "%d", 44100 / 169 + 0.5 }')
samples=$((169 * cycles))
check_file() {  # file channels encoding
  local file="$top/work/$1"
  [ -s "$file" ] || { complain "no $1 written"; echo "$output"; return; }
  # sox warns that an AU header of 24 bytes, the format's least, is small.
  [ "$(soxi -c "$file" 2>/dev/null)" = "$2" ] || complain "$1: not $2 channels"
  [ "$(soxi -r "$file" 2>/dev/null)" = 44100 ] || complain "$1: rate not 44100"
  local n
  n=$(soxi -s "$file" 2>/dev/null)
  [ "$n" = "$samples" ] || complain "$1: $n samples, not $samples"
  soxi -e "$file" 2>/dev/null | grep -q "$3" || complain "$1: encoding not $3"
}
check_file c5.wav 1 "Signed Integer PCM"
check_file c5.au 2 "Signed Integer PCM"
check_file c5f.au 2 "Floating Point PCM"

# Each channel on its own (sox's stat reads interleaved channels as one).
for channel in c5.wav:1 c5.au:1 c5.au:2 c5f.au:1 c5f.au:2; do
  file=${channel%:*}
  stat=$(sox "$top/work/$file" -n remix "${channel#*:}" stat 2>&1)
  max=$(awk '/^Maximum amplitude/ { print $3 }' <<<"$stat")
  freq=$(awk '/^Rough +frequency/ { print $3 }' <<<"$stat")
  awk -v m="$max" 'BEGIN { exit !(m > 0.49 && m < 0.51) }' || complain "$channel: amplitude $max, not 0.5"
  awk -v f="$freq" 'BEGIN { exit !(f > 255 && f < 267) }' || complain "$channel: frequency $freq, not 261"
done

# Full scale reached, and no step between neighbouring samples larger than
# the sine's own steepest (a wrapped value jumps by about 65536).
wav="$top/work/c15.wav"
read -r top_value steepest < <(od -An -v -td2 -j44 -w2 "$wav" | awk '
  { v = $1 + 0; if (v > m) m = v; if (-v > m) m = -v
    if (NR > 1) { d = v - p; if (d < 0) d = -d; if (d > s) s = d } p = v }
  END { print m, s }')
[ "$top_value" = 32767 ] || complain "c15.wav: peak $top_value, not 32767"
[ "$steepest" -lt 3000 ] || complain "c15.wav: a step of $steepest between samples"
exit $fail
