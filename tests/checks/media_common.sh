# Shared by the media checks (sourced): a private folder with a ring, an open
# chain and a two-component link, and the program run on lines in it.
# shellcheck shell=bash
set -u
build=${1:?build folder}
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
fail=0

# A closed ring of 24 beads of radius 5: its tube does not touch itself.
awk 'BEGIN { for (i = 0; i < 24; i++) printf "%f %f 0\n", 5 * cos(i * 3.14159265358979 / 12), 5 * sin(i * 3.14159265358979 / 12) }' \
  >"$top/work/ring.txt"
printf '%% open\n0 0 0\n2 0 0\n4 1 0\n6 1 1\n8 0 1\n' >"$top/work/chain.txt"
{ cat "$top/work/ring.txt"; printf '\n%% open\n20 0 0\n22 0 0\n24 1 0\n26 1 1\n'; } >"$top/work/pair.txt"

need() {  # program, package
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "missing $1 (Debian package $2)"
  exit 1
}

# The system's Python, where Debian's modules (python3-ezdxf, ...) are, even
# when another python3 comes first on PATH.
debian_python() {
  if [ -x /usr/bin/python3 ]; then echo /usr/bin/python3; else echo python3; fi
}

# Runs the program in the private folder on the lines given as arguments.
run_quorvane() {
  local lines
  lines=$(printf '%s\n' "$@")
  (cd "$top/work" && printf '%s\n' "$lines" |
    env -i PATH="$PATH" HOME="$top/home" "$build/Quorvane" -nographics -stdin 2>&1)
}

complain() {
  echo "$*"
  fail=1
}

# Signed volumes of the meshes in an OBJ or JVX file, one line "NAME VOLUME"
# per mesh (an OBJ file is one mesh; a JVX geometry is one). Each face is a
# fan of triangles from its first corner, taken about the centroid of the
# points its mesh's faces use: positive for a closed surface whose faces run
# counter-clockwise seen from outside, and likewise for an open tube, whose
# missing ends hold a third of what it encloses. JVX numbers points from 0.
signed_volumes() {  # file
  awk '
    function flush(   i, k, n, cx, cy, cz, used, vol, a, b, c) {
      if (nf == 0) return
      n = 0; cx = cy = cz = 0
      for (i = 1; i <= nf; i++) for (k = 1; k <= fn[i]; k++) {
        c = f[i, k]; if (!(c in used)) { used[c] = 1; cx += x[c]; cy += y[c]; cz += z[c]; n++ }
      }
      cx /= n; cy /= n; cz /= n; vol = 0
      for (i = 1; i <= nf; i++) for (k = 2; k < fn[i]; k++) {
        a = f[i, 1]; b = f[i, k]; c = f[i, k + 1]
        vol += ((x[a] - cx) * ((y[b] - cy) * (z[c] - cz) - (z[b] - cz) * (y[c] - cy)) \
              - (y[a] - cy) * ((x[b] - cx) * (z[c] - cz) - (z[b] - cz) * (x[c] - cx)) \
              + (z[a] - cz) * ((x[b] - cx) * (y[c] - cy) - (y[b] - cy) * (x[c] - cx))) / 6
      }
      printf "%s %.6f\n", name, vol
      nf = 0; np = base; delete x; delete y; delete z; delete f; delete fn
    }
    FNR == 1 { jvx = FILENAME ~ /\.jvx$/; base = jvx ? 0 : 1; np = base; name = FILENAME }
    jvx && /<geometry name=/ { flush(); name = $0; sub(/.*name="/, "", name); sub(/".*/, "", name); gsub(/ /, "_", name) }
    jvx && /<(bndbox|center)/ { aside = 1 }
    jvx && /<\/(bndbox|center)>/ { aside = 0 }
    jvx && /<p>/ && !aside {
      line = $0; gsub(/<\/?p>/, " ", line); split(line, v, " ")
      x[np] = v[1]; y[np] = v[2]; z[np] = v[3]; np++
    }
    jvx && /<f>/ { line = $0; gsub(/<\/?f>/, " ", line); nf++; fn[nf] = split(line, v, " "); for (k = 1; k <= fn[nf]; k++) f[nf, k] = v[k] }
    !jvx && $1 == "v" { x[np] = $2; y[np] = $3; z[np] = $4; np++ }
    !jvx && $1 == "f" { nf++; fn[nf] = NF - 1; for (k = 2; k <= NF; k++) { split($k, v, "/"); f[nf, k - 1] = v[1] } }
    END { flush() }' "$1"
}
