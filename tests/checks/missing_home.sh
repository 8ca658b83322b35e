#!/usr/bin/env bash
# Home discovery of a program that has no home beside it: a copy of the built
# program in a folder of its own, run with an empty environment. Without any
# home it says so and exits with status 1 before writing anything; -debug
# shows the candidates in their order; homes in the user's share folder or
# beside the program are found, the one beside the program first. Started
# in "/", the program works in ~/Desktop, or in HOME when there is none.
set -u
build=${1:?build folder}
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/bin" "$top/home" "$top/elsewhere"
cp "$build/Quorvane" "$top/bin/Quorvane" || exit 1
fail=0

for installed in /usr/local/share/quorvane /usr/share/quorvane; do
  if [ -e "$installed/resource/QVversions-4825.txt" ]; then
    echo "skipped: a home is installed at $installed, so no run can miss one"
    exit 0
  fi
done

# Runs the copy with standard input $1 in folder $2 and the environment given after them.
run() {
  local input=$1 folder=$2
  shift 2
  (cd "$folder" && printf "$input" | env -i PATH="$PATH" "$@" "$top/bin/Quorvane" -nographics -stdin 2>&1)
}

check() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "---- $1: expected ----"
    echo "$2"
    echo "---- $1: actual ----"
    echo "$3"
    fail=1
  fi
}

# ---- no home anywhere ----
output=$(run 'version\n' "$top/elsewhere" HOME="$top/home")
status=$?
expected=" *** Can't find Quorvane home, things will not work!
You might need to specify a QUORVANE_HOME environment variable,
or install the Quorvane distribution if you haven't already.
Rerun Quorvane with the -debug flag to see where Quorvane
looks for its home."
check "no home" "$expected" "$output"
[ "$status" -eq 1 ] || { echo "no home: exit status $status, not 1"; fail=1; }
[ -e "$top/home/.Quorvane" ] && { echo "no home: a preferences folder was made"; fail=1; }
[ -z "$(ls -A "$top/elsewhere")" ] || { echo "no home: files were left in the working folder"; fail=1; }

# ---- the candidates, in order ----
output=$(cd "$top/elsewhere" && printf 'version\n' | env -i PATH="$PATH" HOME="$top/home" \
  QUORVANE_HOME="$top/nohome" "$top/bin/Quorvane" -nographics -stdin -debug 2>&1)
status=$?
expected="Trying to find Quorvane home at >$top/nohome<
Trying to find Quorvane home at >$top/bin/quorvane-home<
Trying to find Quorvane home at >$top/share/quorvane<
Trying to find Quorvane home at >$top/home/.local/share/quorvane<
Trying to find Quorvane home at >/usr/local/share/quorvane<
Trying to find Quorvane home at >/usr/share/quorvane<"
check "candidates" "$expected" "$(grep '^Trying to find' <<<"$output")"
grep -qxF "QUORVANE_HOME environment variable set to \`$top/nohome'." <<<"$output" ||
  { echo "candidates: QUORVANE_HOME is not reported"; fail=1; }
[ "$(grep -c '<   Not there\.$' <<<"$output")" -eq 6 ] || { echo "candidates: not six misses"; fail=1; }
[ "$status" -eq 1 ] || { echo "candidates: exit status $status, not 1"; fail=1; }

# ---- a home in the user's share folder, then one beside the program ----
source_home=$(cd "$build/quorvane-home" && pwd -P)
mkdir -p "$top/home/.local/share"
cp -R "$source_home" "$top/home/.local/share/quorvane"
output=$(run 'version\n' "$top/elsewhere" HOME="$top/home")
status=$?
grep -qxF "Quorvane Home Directory: $top/home/.local/share/quorvane" <<<"$output" ||
  { echo "share folder: home not found there"; echo "$output"; fail=1; }
[ "$status" -eq 0 ] || { echo "share folder: exit status $status"; fail=1; }
[ "$(stat -c %a "$top/home/.Quorvane" 2>/dev/null)" = 700 ] ||
  { echo "share folder: no private preferences folder"; fail=1; }

mkdir -p "$top/share"
cp -R "$source_home" "$top/share/quorvane"
output=$(run 'version\n' "$top/elsewhere" HOME="$top/home")
grep -qxF "Quorvane Home Directory: $top/share/quorvane" <<<"$output" ||
  { echo "beside the program: not taken before the share folder"; echo "$output"; fail=1; }

# ---- started in "/" ----
output=$(run 'path\n' / HOME="$top/home" QUORVANE_HOME="$top/share/quorvane")
grep -qxF "Current write path: $top/home" <<<"$output" ||
  { echo "in /: HOME is not the working folder without ~/Desktop"; echo "$output"; fail=1; }
grep -qF "Current read path: $top/home $top/home/.local/share/quorvane $top/share/quorvane/basic" <<<"$output" ||
  { echo "in /: the read path does not start with HOME"; echo "$output"; fail=1; }
mkdir "$top/home/Desktop"
output=$(run 'path\n' / HOME="$top/home" QUORVANE_HOME="$top/share/quorvane")
grep -qxF "Current write path: $top/home/Desktop" <<<"$output" ||
  { echo "in /: ~/Desktop is not the working folder"; echo "$output"; fail=1; }
output=$(run 'path\n' / QUORVANE_HOME="$top/share/quorvane")
grep -qxF "Current write path:" <<<"$output" ||
  { echo "in / without HOME: the write path is not empty"; echo "$output"; fail=1; }

exit $fail
