#!/usr/bin/env bash
# The real synthesizer and speech program, measured by sox: FluidSynth's
# file driver is silent until a note and carries the note after `play';
# espeak-ng's WAV holds speech, also after a voice it lacks.
. "$(dirname "$0")/media_common.sh"
need sox sox
need soxi sox
need espeak-ng espeak-ng
[ -r /usr/share/sounds/sf2/default-GM.sf2 ] || [ -r /usr/share/sounds/sf2/FluidR3_GM.sf2 ] ||
  { echo "missing the General MIDI sound font (Debian package fluid-soundfont-gm)"; exit 1; }

# Runs the lines with NAME=VALUE in the environment.
run_with() {  # NAME=VALUE, lines...
  local setting=$1 lines
  shift
  lines=$(printf '%s\n' "$@")
  (cd "$top/work" && printf '%s\n' "$lines" |
    env -i PATH="$PATH" HOME="$top/home" "$setting" "$build/Quorvane" -nographics -stdin 2>&1)
}

# The largest absolute sample and the length in seconds.
peak() {
  sox "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ { m = $3 } /^Minimum amplitude/ { n = -$3 }
    END { print (m > n ? m : n) }'
}
seconds() {
  soxi -D "$1" 2>/dev/null
}

output=$(run_with QUORVANE_MIDI_FILE=quiet.wav "play init" "nap 1" "play close")
[ -s "$top/work/quiet.wav" ] || complain "no synthesizer file without a note: $output"
p=$(peak "$top/work/quiet.wav")
# FluidSynth dithers: a sample step at most, no note.
awk -v p="${p:-1}" 'BEGIN { exit !(p < 0.0001) }' || complain "no note played, yet a peak of $p"

# Quitting closes the synthesizer, which finishes the file.
output=$(run_with QUORVANE_MIDI_FILE=note.wav "play init" "play 60 127" "nap 1")
file="$top/work/note.wav"
[ -s "$file" ] || complain "no synthesizer file after a note: $output"
p=$(peak "$file")
awk -v p="${p:-0}" 'BEGIN { exit !(p > 0.005) }' || complain "the note sounds at a peak of only $p"
s=$(seconds "$file")
awk -v s="${s:-0}" 'BEGIN { exit !(s > 0.5) }' || complain "the synthesizer wrote only $s seconds"
[ "$(soxi -r "$file" 2>/dev/null)" = 44100 ] || complain "note.wav: rate not 44100"

for voice in "" Zarvox en-us; do
  rm -f "$top/work/speech.wav"
  lines=("say -on")
  [ -n "$voice" ] && lines+=("say -voice $voice")
  output=$(run_with QUORVANE_SPEECH_FILE=speech.wav "${lines[@]}" "say hello_world, this is a knot")
  file="$top/work/speech.wav"
  [ -s "$file" ] || { complain "voice '$voice': no speech file: $output"; continue; }
  p=$(peak "$file")
  s=$(seconds "$file")
  awk -v p="${p:-0}" -v s="${s:-0}" 'BEGIN { exit !(p > 0.05 && s > 0.8) }' ||
    complain "voice '$voice': speech of $s seconds at a peak of $p"
  # Printed, the text would say that espeak-ng was not started.
  grep -q hello <<<"$output" && complain "voice '$voice': printed: $output"
done
exit $fail
