# Shared by the PostScript checks (sourced after media_common.sh, with
# $pictures set): an EPS rendered by Ghostscript as a reader would, and the
# colour at the page position of a point of the link.
# shellcheck shell=bash

# Renders one EPS into a picture for a person and a pixel map for the
# checks; complains about a failing status, anything on standard error, or
# paint outside the declared %%BoundingBox.
render() {  # name (without .eps)
  local eps="$top/work/$1.eps" declared painted a b c d e f g h
  [ -s "$eps" ] || { complain "$1.eps not written"; return 1; }
  cp "$eps" "$pictures/"
  if ! gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 \
      -sOutputFile="$pictures/$1.png" "$eps" >"$top/gs.out" 2>"$top/gs.err" || [ -s "$top/gs.err" ]; then
    complain "gs fails on $1.eps: $(cat "$top/gs.out" "$top/gs.err")"
    return 1
  fi
  gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile="$top/$1.ppm" "$eps"
  declared=$(grep -m1 '^%%BoundingBox:' "$eps" | cut -d' ' -f2-)
  painted=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox "$eps" 2>&1 | grep -m1 '^%%BoundingBox:' | cut -d' ' -f2-)
  read -r a b c d <<<"$declared"
  read -r e f g h <<<"$painted"
  if [ -n "$painted" ] && { [ "$e" -lt "$a" ] || [ "$f" -lt "$b" ] || [ "$g" -gt "$c" ] || [ "$h" -gt "$d" ]; }; then
    complain "$1.eps paints $painted outside its box $declared"
  fi
}

# "R G B" at the page position of the link's point (x, y): the file's
# conversion block and declared box place it.
rgb_at() {  # name x y
  local eps="$top/work/$1.eps" ppm="$top/$1.ppm" s xo yo llx ury hl wd ht px py
  s=$(awk '/^\/psScale/ { print $2 }' "$eps")
  xo=$(awk '/^\/psXoff/ { print $2 }' "$eps")
  yo=$(awk '/^\/psYoff/ { print $2 }' "$eps")
  read -r llx _ _ ury <<<"$(grep -m1 '^%%BoundingBox:' "$eps" | cut -d' ' -f2-)"
  px=$(awk -v s="$s" -v o="$xo" -v u="$2" -v l="$llx" 'BEGIN { printf "%d", s * u + o - l }')
  py=$(awk -v s="$s" -v o="$yo" -v w="$3" -v t="$ury" 'BEGIN { printf "%d", t - (s * w + o) }')
  hl=$(head -n 4 "$ppm" | wc -c)
  read -r wd ht <<<"$(head -n 3 "$ppm" | tail -1)"
  [ "$px" -ge 0 ] && [ "$py" -ge 0 ] && [ "$px" -lt "$wd" ] && [ "$py" -lt "$ht" ] || return 0
  od -An -tu1 -j $((hl + (py * wd + px) * 3)) -N3 "$ppm" | awk '{ print $1, $2, $3 }'
}

# Grey level (mean of red, green, blue) at that position.
grey_at() {  # name u w
  rgb_at "$1" "$2" "$3" | awk '{ printf "%d", ($1 + $2 + $3) / 3 }'
}
