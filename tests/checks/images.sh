#!/usr/bin/env bash
# The pictures imgout and imtile write, read back by programs of their own
# formats: a drawn square (its tube's lower side crosses the window centre,
# the background is rgbi:16/48/96) in every format, of the window's size,
# the background exact where the format is lossless and the tube at the
# centre; a squished copy; depth maps of both kinds; tiled images of twice
# the window and of 3 x 3 small tiles, which must match the plain picture
# and show no seams. Pictures taken with no `display` before them draw the
# frame the lines before asked for: right after `load`, after a move, and
# after a change that only posts a redisplay; a depth map too. Needs a
# display (label gl); without one it skips.
set -u
build=${1:?build folder}
fixtures=$(cd "$(dirname "$0")/../fixtures/knots" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"
  exit 77
fi
for tool in identify compare convert pngcheck tiffinfo jpeginfo giftext opj_decompress od; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (see .ci/packages.sh)"; exit 1; }
done
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1
cp "$fixtures/square.txt" . || exit 1
fail=0
complain() {
  echo "$*"
  fail=1
}

{
  printf '%s\n' 'load square.txt' 'scale = 3' 'trx = -1.5' 'cyl-rad = 0.1' \
    'background = rgbi:16/48/96' 'display'
  for f in ppm pgm raw bmp jpg png tif gif jp2; do printf 'imgout v.%s\n' "$f"; done
  printf '%s\n' 'imgout s3.ppm 3' 'imgout depth max+1 min-1' 'imgout depth d' 'imgout depth d.fdm' \
    'imtile t' 'imtile t.raw' 'imtile t3.ppm 3 3 200 200'
} | env HOME="$top/home" "$build/Quorvane" -stdin -nomonitor >"$top/out" 2>"$top/err"
status=$?
[ "$status" -eq 0 ] || complain "exit status $status"

# "R G B" of pixel (x, y), counted from the top left.
pixel() {
  local at="p{$2,$3}"
  identify -format "%[fx:int(255*$at.r+0.5)] %[fx:int(255*$at.g+0.5)] %[fx:int(255*$at.b+0.5)]" \
    "$1" 2>/dev/null
}
# The largest channel difference of two "R G B" texts.
distance() {
  echo "$1 $2" | awk '{ d = 0
    for (i = 1; i <= 3; i++) { e = $i - $(i + 3); if (e < 0) e = -e; if (e > d) d = e }
    print d }'
}
# Pixels that differ by more than fuzz, and the normalised RMS difference.
differing() {
  compare -metric AE -fuzz "${3:-0}" "$1" "$2" null: 2>&1
}
rmse() {
  compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'
}
size_of() {
  identify -format '%w %h' "$1" 2>/dev/null
}

background="16 48 96"
grey_background=$(((16 + 48 + 96) / 3))
[ -f v.ppm ] || { complain "no v.ppm"; cat "$top/out" "$top/err"; exit 1; }
read -r W H <<<"$(size_of v.ppm)"
cx=$((W / 2))
cy=$((H / 2))
echo "window ${W}x${H}"

# Each file is opened by a reader of its own format.
pngcheck -q v.png >/dev/null || complain "pngcheck refuses v.png"
tiffinfo v.tif 2>/dev/null | grep -q 'Compression Scheme: LZW' || complain "v.tif is not LZW compressed"
jpeginfo -c v.jpg | grep -q 'OK' || complain "jpeginfo refuses v.jpg"
giftext v.gif 2>/dev/null | grep -q "Width = $W, Height = $H" || complain "giftext: v.gif is not ${W}x${H}"
opj_decompress -i v.jp2 -o "$top/jp2.ppm" >/dev/null 2>&1 || complain "opj_decompress refuses v.jp2"
[ "$(identify -format %m v.bmp 2>/dev/null)" = BMP3 ] || complain "v.bmp is not a BMP"
[ "$(stat -c %s v.raw)" -eq $((W * H * 3)) ] || complain "v.raw is not ${W}x${H}x3 bytes"
cmp -s v.raw <(tail -c $((W * H * 3)) v.ppm) || complain "v.raw differs from the pixels of v.ppm"

for f in v.pgm v.bmp v.jpg v.png v.tif v.gif v.jp2; do
  [ "$(size_of "$f")" = "$W $H" ] || complain "$f is not ${W}x${H}: $(size_of "$f")"
done
# Lossless formats hold the very pixels of the PPM.
for f in v.bmp v.png v.tif v.jp2 "$top/jp2.ppm"; do
  n=$(differing v.ppm "$f")
  [ "$n" = 0 ] || complain "$f differs from v.ppm in $n pixels"
done

# The background exact at a corner, the tube at the centre.
for f in v.ppm v.bmp v.png v.tif v.gif v.jp2; do
  corner=$(pixel "$f" 5 5)
  [ "$corner" = "$background" ] || complain "$f: background $corner, not $background"
  centre=$(pixel "$f" $cx $cy)
  [ "$(distance "$centre" "$background")" -gt 40 ] || complain "$f: no tube at the centre ($centre)"
done
corner=$(pixel v.jpg 5 5)
[ "$(distance "$corner" "$background")" -le 6 ] || complain "v.jpg: background $corner, not near $background"
[ "$(distance "$(pixel v.jpg $cx $cy)" "$background")" -gt 40 ] || complain "v.jpg: no tube at the centre"
[ "$(rmse v.ppm v.jpg | awk '{ print ($1 < 0.02) }')" = 1 ] || complain "v.jpg strays from v.ppm"
[ "$(rmse v.ppm v.gif | awk '{ print ($1 < 0.02) }')" = 1 ] || complain "v.gif strays from v.ppm"
read -r g _ <<<"$(pixel v.pgm 5 5)"
[ "$g" = "$grey_background" ] || complain "v.pgm: background $g, not $grey_background"
read -r r gr b <<<"$(pixel v.ppm $cx $cy)"
read -r g _ <<<"$(pixel v.pgm $cx $cy)"
[ "$g" = $(((r + gr + b) / 3)) ] || complain "v.pgm: centre $g, not the mean of $r $gr $b"

# Squish 3: the mean of each 3 x 3 square, the right and top remainders dropped.
[ "$(size_of s3.ppm)" = "$((W / 3)) $((H / 3))" ] || complain "s3.ppm is not $((W / 3))x$((H / 3))"
convert v.ppm -crop $((W / 3 * 3))x$((H / 3 * 3))+0+$((H % 3)) +repage -scale 33.33333333% "$top/s3.ppm"
n=$(differing s3.ppm "$top/s3.ppm" 1%)
[ "$n" = 0 ] || complain "s3.ppm differs from 3 x 3 means in $n pixels"

# Depth maps: near 1 and far -1 around the square's plane; the background
# lies beyond far (black, below 0), the tube in between.
[ "$(size_of d.pgm)" = "$W $H" ] || complain "d.pgm is not ${W}x${H}"
read -r g _ <<<"$(pixel d.pgm 5 5)"
[ "$g" = 0 ] || complain "d.pgm: background $g, not 0"
read -r dc _ <<<"$(pixel d.pgm $cx $cy)"
[ "$dc" -gt 0 ] && [ "$dc" -lt 255 ] || complain "d.pgm: centre $dc, not between the bounds"
[ "$(stat -c %s d.fdm)" -eq $((28 + 4 * W * H)) ] || complain "d.fdm is not 28 + 4 x ${W}x${H} bytes"
[ "$(head -c 4 d.fdm)" = QVDM ] || complain "d.fdm does not begin with QVDM"
read -r fw fh <<<"$(od -An -t d4 --endian=big -j 4 -N 8 d.fdm)"
[ "$fw $fh" = "$W $H" ] || complain "d.fdm says ${fw}x${fh}"
read -r near far <<<"$(od -An -t f4 --endian=big -j 12 -N 8 d.fdm)"
[ "$near $far" = "1 -1" ] || complain "d.fdm: near and far $near $far, not 1 -1"
at() { od -An -t f4 --endian=big -j $((28 + 4 * ($2 * W + $1))) -N 4 d.fdm | tr -d ' '; }
tc=$(at $cx $cy)
t0=$(at 5 5)
awk -v t="$tc" -v b="$t0" 'BEGIN { exit !(t > 0 && t < 1 && b < 0) }' ||
  complain "d.fdm: centre $tc and corner $t0 out of place"
awk -v t="$tc" -v g="$dc" 'BEGIN { v = int(t * 255 + 0.5); exit !(v == g) }' ||
  complain "d.pgm's centre $dc is not d.fdm's $tc times 255"

# Tiles: twice the window in 2 x 2 tiles, the same view at twice the size.
[ "$(size_of t.ppm)" = "$((2 * W)) $((2 * H))" ] || complain "t.ppm is not $((2 * W))x$((2 * H))"
sed -n 2p t.ppm | grep -qx '# PPM file created by Quorvane' || complain "t.ppm lacks its comment line"
cmp -s t.raw <(tail -c $((4 * W * H * 3)) t.ppm) || complain "t.raw differs from the pixels of t.ppm"
convert t.ppm -scale 50% "$top/half.ppm"
[ "$(rmse v.ppm "$top/half.ppm" | awk '{ print ($1 < 0.03) }')" = 1 ] ||
  complain "t.ppm halved strays from v.ppm: $(rmse v.ppm "$top/half.ppm")"
for xy in "5 5" "$((W - 1)) 5" "$W 5" "$((2 * W - 5)) 5" "5 $((H - 1))" "5 $H" \
  "5 $((2 * H - 5))" "$((2 * W - 5)) $((2 * H - 5))" "$((W - 1)) $((2 * H - 5))" "$W $((2 * H - 5))"; do
  # shellcheck disable=SC2086
  p=$(pixel t.ppm $xy)
  [ "$p" = "$background" ] || complain "t.ppm: background $p at ($xy)"
done
for xy in "$((W - 1)) $((H - 1))" "$W $((H - 1))" "$((W - 1)) $H" "$W $H"; do
  # shellcheck disable=SC2086
  p=$(pixel t.ppm $xy)
  [ "$(distance "$p" "$background")" -gt 40 ] || complain "t.ppm: no tube at the tile corner ($xy)"
done
# Along each seam the tube stays continuous: a pixel beside the seam shows
# the tube as its neighbour across does, but for a pixel or two of the
# tube's rim.
seam_breaks() {  # crop geometry of a two-pixel strip, and which pair differs
  convert t.ppm -crop "$1" +repage txt:- | awk -F'[ ,:()]+' -v across="$2" '
    NR > 1 { key = (across == "x") ? $2 : $1; side = (across == "x") ? $1 : $2
             tube[key, side] = ($3 != 16 || $4 != 48 || $5 != 96); if (key > n) n = key }
    END { b = 0; for (k = 0; k <= n; k++) if (tube[k, 0] != tube[k, 1]) b++; print b }'
}
v=$(seam_breaks "2x$((2 * H))+$((W - 1))+0" x)
[ "$v" -le 4 ] || complain "t.ppm: the vertical seam breaks the picture in $v rows"
h=$(seam_breaks "$((2 * W))x2+0+$((H - 1))" y)
[ "$h" -le 4 ] || complain "t.ppm: the horizontal seam breaks the picture in $h columns"

# 3 x 3 tiles of 200 x 200: the view in 600 x 600 pixels.
[ "$(size_of t3.ppm)" = "600 600" ] || complain "t3.ppm is not 600x600"
convert v.ppm -resize '600x600!' "$top/v600.ppm"
[ "$(rmse "$top/v600.ppm" t3.ppm | awk '{ print ($1 < 0.03) }')" = 1 ] ||
  complain "t3.ppm strays from v.ppm at 600 x 600: $(rmse "$top/v600.ppm" t3.ppm)"
[ "$(distance "$(pixel t3.ppm 300 300)" "$background")" -gt 40 ] ||
  complain "t3.ppm: no tube at the centre"

# Fresh pictures: no `display` line, each picture shows the lines before it.
mkdir "$top/fresh" && cd "$top/fresh" || exit 1
# A trefoil of 60 beads around the origin, at most 3 from it.
awk 'BEGIN { pi = atan2(0, -1)
  for (i = 0; i < 60; i++) { s = 2 * pi * i / 60; r = 2 + cos(3 * s)
    printf "%.6f %.6f %.6f\n", r * cos(2 * s), r * sin(2 * s), -sin(3 * s) } }' >tre.txt
printf '%s\n' 'background = rgbi:16/48/96' 'load tre.txt' 'imgout f.ppm' 'imgout depth fd' \
  'trx = 4' 'imgout g.ppm' 'dfunc symmetry 2' 'imgout h.ppm' |
  env HOME="$top/home" "$build/Quorvane" -stdin -nomonitor >>"$top/out" 2>>"$top/err"
status=$?
[ "$status" -eq 0 ] || complain "fresh pictures: exit status $status"
# The tube: not the background, and orange as the first component is (red
# above green above blue), however the light falls on it.
is_link() {
  local r g b
  read -r r g b <<<"$1"
  [ -n "$r" ] && [ "$1" != "$background" ] && [ "$r" -gt "$b" ] && [ "$r" -ge "$g" ] && [ "$g" -ge "$b" ]
}
# Pixels of the picture that show the link.
link_pixels() {
  convert "$1" txt:- | awk -F'[ ,:()]+' 'NR > 1 && !($3 == 16 && $4 == 48 && $5 == 96) &&
    $3 > $5 && $3 >= $4 && $4 >= $5 { n++ } END { print n + 0 }'
}
if [ -f f.ppm ] && [ -f g.ppm ] && [ -f h.ppm ] && [ -f fd.pgm ]; then
  read -r FW FH <<<"$(size_of f.ppm)"
  fx=$((FW / 2 - 10))
  fy=$((FH / 2 - 10))
  for f in f.ppm g.ppm h.ppm; do
    [ "$(pixel $f 5 5)" = "$background" ] || complain "$f: background $(pixel $f 5 5), not $background"
    [ "$(link_pixels $f)" -gt 2000 ] || complain "$f: the link shows in only $(link_pixels $f) pixels"
  done
  is_link "$(pixel f.ppm $fx $fy)" || complain "f.ppm: no link near the centre ($(pixel f.ppm $fx $fy))"
  # trx = 4 moves the link right, clear of the centre.
  [ "$(pixel g.ppm $fx $fy)" = "$background" ] ||
    complain "g.ppm: the link did not move away from the centre ($(pixel g.ppm $fx $fy))"
  n=$(differing g.ppm h.ppm)
  [ "$n" -gt 1000 ] || complain "h.ppm: the symmetric copies do not show ($n pixels differ from g.ppm)"
  read -r g _ <<<"$(pixel fd.pgm 5 5)"
  [ "$g" = 0 ] || complain "fd.pgm: background $g, not 0"
  read -r g _ <<<"$(pixel fd.pgm $fx $fy)"
  [ "$g" -gt 0 ] && [ "$g" -lt 255 ] || complain "fd.pgm: $g near the centre, not the link's depth"
else
  complain "fresh pictures: not all of f.ppm g.ppm h.ppm fd.pgm written"
fi

if [ "$fail" -ne 0 ]; then
  echo "---- output ----"
  cat "$top/out"
  echo "---- errors ----"
  cat "$top/err"
fi
exit $fail
