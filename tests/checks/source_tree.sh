#!/usr/bin/env bash
# The test run writes nothing into the source tree. `record` runs before
# every other test and notes the tree's state in the build folder; `compare`
# runs after all of them and fails on any difference: a file of resources/
# added, changed or removed, or, in a git checkout, anything git sees change
# (new files, edits, deletions; what .gitignore ignores, such as build
# folders, is not seen).
set -u
mode=${1:?record or compare}
build=${2:?build folder}
source=${3:?source folder}
state=$build/source-tree-state

# resources/ file by file with its checksum, then git's view with the
# checksum of every file it names, so that an edit of an already edited
# file shows too.
snapshot() {
  (cd "$source" && find resources -type d | sort &&
    find resources ! -type d -print0 | sort -z | xargs -0 -r sha1sum)
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" status --porcelain=v1 -z --untracked-files=all |
      tr '\0' '\n' | while IFS= read -r line; do
        name=${line:3}
        if [ -f "$source/$name" ]; then
          echo "$line $(sha1sum <"$source/$name" | cut -d' ' -f1)"
        else
          echo "$line"
        fi
      done
  fi
}

case $mode in
record)
  snapshot >"$state" || exit 1
  ;;
compare)
  [ -f "$state" ] || { echo "no state recorded before the run"; exit 1; }
  if ! snapshot | diff "$state" - >"$state.diff"; then
    echo "the test run changed the source tree ($source):"
    cat "$state.diff"
    exit 1
  fi
  rm -f "$state" "$state.diff"
  ;;
*)
  echo "usage: source_tree.sh record|compare BUILD SOURCE"
  exit 2
  ;;
esac
