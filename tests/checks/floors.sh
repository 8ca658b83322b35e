#!/usr/bin/env bash
# The floor plan of the program's folders. Each floor stands on the floors
# below it: an #include may reach down, never up, and never sideways to
# another folder of its own floor; no include circle may join folders.
# The floors, bottom first; folders on one line share a floor. An upward need
# is a change of this table, made on purpose (or a hook that app/ sets).
FLOORS='
runtime
knot
analysis
lattice
construct
render
media
ui
tangle
app
'
# Usage: floors.sh SOURCE_FOLDER        checks the tree
#        floors.sh --self-test SOURCE   plants faults in copies and expects each caught
set -u

# Checks the tree at $1 against the floors in $2; prints every fault, exit 1 on any.
check_floors() {
  local top=$1 floors=$2 folders
  # The program's folders are the build's; each one needs a floor.
  folders=$(sed -n 's/^set(QV_FOLDERS \(.*\))$/\1/p' "$top/CMakeLists.txt")
  if [ -z "$folders" ]; then
    echo "no set(QV_FOLDERS ...) line in $top/CMakeLists.txt"
    return 1
  fi
  {
    printf '%s\n' "$floors" | awk 'NF { ++n; for (i = 1; i <= NF; ++i) print "floor", $i, n }'
    for folder in $folders; do
      echo "folder $folder"
    done
    for folder in $folders; do
      [ -d "$top/$folder" ] || continue
      # "file:line:#include "x/y.h"": the folder of each included file.
      (cd "$top" && find "$folder" -name '*.cpp' -o -name '*.h' | sort | xargs -r grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' /dev/null) \
        | sed 's/^\([^:]*\):\([0-9]*\):.*"\([^"/]*\)\/[^"]*".*/include \1 \2 \3/'
    done
  } | awk '
    $1 == "floor" { floor[$2] = $3; next }
    $1 == "folder" { program[$2] = 1; if (!($2 in floor)) { print "folder " $2 "/ has no floor in the table"; bad = 1 } next }
    $1 == "include" {
      split($2, part, "/"); from = part[1]; to = $4
      if (from == to) next
      where = $2 ":" $3 ": " from "/ includes " to "/"
      if (!(to in program) || !(to in floor)) { print where ", which is no floored program folder"; bad = 1; next }
      if (floor[to] > floor[from]) { print where ", a floor above it"; bad = 1 }
      else if (floor[to] == floor[from]) { print where ", a folder of its own floor"; bad = 1 }
      if (!((from, to) in edge)) { edge[from, to] = 1; out[from] = out[from] " " to }
    }
    # Depth-first search over the folder graph; a grey folder met again closes a circle.
    function visit(f,    n, next_folders, i, g, k, circle) {
      colour[f] = 1; stack[++depth] = f
      n = split(out[f], next_folders, " ")
      for (i = 1; i <= n; ++i) {
        g = next_folders[i]
        if (colour[g] == 1) {
          circle = g
          for (k = depth; k >= 1 && stack[k] != g; --k) circle = stack[k] " -> " circle
          print "include circle: " g " -> " circle
          bad = 1
        } else if (colour[g] == 0)
          visit(g)
      }
      --depth; colour[f] = 2
    }
    END {
      for (f in program) colour[f] = 0
      for (f in program) if (colour[f] == 0) visit(f)
      exit bad
    }'
}

# Each case plants one fault in a fresh copy and expects the check to name it.
self_test() {
  local source=$1 scratch status=0 bottom top_folder target output
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  local folders
  folders=$(sed -n 's/^set(QV_FOLDERS \(.*\))$/\1/p' "$source/CMakeLists.txt")
  bottom=$(printf '%s\n' "$FLOORS" | awk 'NF { print $1; exit }')
  top_folder=$(printf '%s\n' "$FLOORS" | awk 'NF { last = $1 } END { print last }')

  fresh_copy() {
    rm -rf "$scratch/tree" && mkdir -p "$scratch/tree"
    cp "$source/CMakeLists.txt" "$scratch/tree/"
    for folder in $folders; do
      [ -d "$source/$folder" ] && cp -r "$source/$folder" "$scratch/tree/"
    done
  }
  # expect NAME FLOORS PATTERN: the check fails and its report matches PATTERN
  expect() {
    local name=$1 floors=$2 pattern=$3
    if output=$(check_floors "$scratch/tree" "$floors"); then
      echo "self-test $name: the check passed; expected a report matching '$pattern'"
      status=1
    elif ! printf '%s\n' "$output" | grep -q -- "$pattern"; then
      echo "self-test $name: no report matching '$pattern' in:"
      printf '%s\n' "$output"
      status=1
    fi
  }

  fresh_copy
  if ! output=$(check_floors "$scratch/tree" "$FLOORS"); then
    echo "self-test clean copy: the check failed on an untouched copy:"
    printf '%s\n' "$output"
    status=1
  fi

  # An include from the bottom floor up to the top: upward, and a circle
  # with the top's own includes downward.
  target=$(cd "$scratch/tree" && find "$bottom" -name '*.cpp' | sort | head -1)
  header=$(cd "$scratch/tree" && find "$top_folder" -name '*.h' | sort | head -1)
  printf '#include "%s"\n' "$header" >>"$scratch/tree/$target"
  expect upward "$FLOORS" "^$target:[0-9]*: $bottom/ includes $top_folder/, a floor above it"
  expect circle "$FLOORS" "^include circle: .*$bottom.*$top_folder"

  # Two folders sharing a floor may not include each other.
  fresh_copy
  target=$(cd "$scratch/tree" && find lattice -name '*.cpp' | sort | head -1)
  header=$(cd "$scratch/tree" && find analysis -name '*.h' | sort | head -1)
  printf '#include "%s"\n' "$header" >>"$scratch/tree/$target"
  expect sideways "$(printf '%s\n' "$FLOORS" | sed '/^lattice$/d; s/^analysis$/analysis lattice/')" \
    "^$target:[0-9]*: lattice/ includes analysis/, a folder of its own floor"

  # A program folder the table forgot, and an include of a folder outside the program.
  fresh_copy
  expect unfloored "$(printf '%s\n' "$FLOORS" | sed '/^ui$/d')" "^folder ui/ has no floor in the table"
  target=$(cd "$scratch/tree" && find knot -name '*.cpp' | sort | head -1)
  printf '#include "tests/unit/output_capture.h"\n' >>"$scratch/tree/$target"
  expect outside "$FLOORS" "^$target:[0-9]*: knot/ includes tests/, which is no floored program folder"

  [ $status -eq 0 ] && echo "self-test passed: upward, circle, sideways, unfloored and outside includes are caught"
  return $status
}

if [ "${1:-}" = "--self-test" ]; then
  self_test "${2:?source folder}"
  exit
fi
top=${1:?source folder}
if check_floors "$top" "$FLOORS"; then
  echo "floors hold: $(printf '%s\n' "$FLOORS" | awk 'NF { printf "%s%s", sep, $0; sep = " < " }')"
else
  exit 1
fi
