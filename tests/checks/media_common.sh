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
