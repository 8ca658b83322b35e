#!/usr/bin/env bash
# Automatic capture: a movie opened in capture mode 1 at 10 frames per
# second takes a frame when the view is redrawn and the 100 ms capture
# interval has passed. Turning the view six times, 0.3 s apart, gives at
# least six frames; the close reports the frames written, which ffprobe
# counts in the file, of the view window's size padded for Microsoft Video 1.
. "$(dirname "$0")/live_program.sh"
command -v ffprobe >/dev/null || { echo "missing ffprobe (Debian package ffmpeg)"; exit 1; }
{
  wait_for_view_window
  printf 'unknot 40 4\nvideo open auto\n'
  for _ in 1 2 3 4 5 6; do
    sleep 0.3
    printf 'rotate y 15\n'
  done
  sleep 0.3
  printf 'video close\n'
} | env HOME="$top/home" "$build/Quorvane" -stdin -nomonitor >"$top/out" 2>"$top/err"
fail=0
complain() {
  echo "$*"
  fail=1
}
grep -qxF 'Using auto-capture mode at 10.0fps (100ms frame period, 100ms capture interval)' "$top/out" ||
  complain "no auto-capture line"
frames=$(sed -n "s/.* written to file \`auto.avi', capture time .*s, \([0-9]*\) frames of .*/\1/p" "$top/out")
grabs=$(grep -o 'QV_video_grabframe ()' "$top/out" | wc -l)
if [ -z "$frames" ] || [ "$frames" -lt 6 ]; then
  complain "the close reports ${frames:-no} frames, not at least 6"
fi
[ "$grabs" = "${frames:-x}" ] || complain "$grabs grabs but ${frames:-no} frames reported"
counted=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of csv=p=0 auto.avi 2>&1)
[ "$counted" = "${frames:-x}" ] || complain "ffprobe counts $counted frames in auto.avi"
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x auto.avi)
[ -s "$top/err" ] && complain "standard error: $(cat "$top/err")"
if [ "$fail" -ne 0 ]; then
  echo "movie size $size"
  cat "$top/out"
fi
exit $fail
