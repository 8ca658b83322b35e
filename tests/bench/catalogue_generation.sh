#!/usr/bin/env bash
# Times the knot catalogue generation of a build tree into a folder of its
# own: the whole catalogue in one share on one core, then in N parallel
# shares (the build's way). Prints one-core seconds (user + system of the
# program runs) and wall seconds of each.
#   tests/bench/catalogue_generation.sh BUILD [SHARES]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
shares=${2:-8}
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tools=$source/tools/catalogue
data=$source/resources/resource/catalogue/catalogue_diagrams.txt
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

generate() {  # folder shares [cpu list]
  local out=$1/basic work=$1/work n=$2 k
  for ((k = 0; k < n; ++k)); do
    ${3:+taskset -c "$3"} cmake -DQV_DATA="$data" -DQV_PROGRAM="$build/Quorvane" -DQV_OUT="$out" \
      -DQV_WORK="$work" -DQV_CHUNK=$k -DQV_CHUNKS="$n" -P "$tools/build_entries.cmake" &
  done
  wait
  cmake -DQV_PROGRAM="$build/Quorvane" -DQV_OUT="$out" -DQV_WORK="$work" -DQV_CHUNKS="$n" \
    -P "$tools/build_derived.cmake"
}

report() {  # label command...
  local label=$1
  shift
  local t0 t1
  t0=$(date +%s.%N)
  TIMEFORMAT="%U %S"
  local times
  times=$( { time "$@" >/dev/null; } 2>&1 | tail -1)
  t1=$(date +%s.%N)
  awk -v l="$label" -v u="${times% *}" -v s="${times#* }" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%s: %.1f s on one core, %.1f s wall\n", l, u + s, b - a }'
}

report "one share, one core" generate "$top/one" 1 0
report "$shares shares in parallel" generate "$top/many" "$shares"
diff -r "$top/one/basic" "$top/many/basic" >/dev/null && echo "both runs gave the same files" ||
  echo "the runs' files differ"
