#!/usr/bin/env bash
# Installs the program into a temporary prefix and runs it from an unrelated
# folder: it must find the home folder installed beside it, a real folder
# laid out as the build tree's quorvane-home.
set -u
build=${1:?build folder}
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
prefix=$top/prefix
mkdir -p "$top/home" "$top/elsewhere"
if ! cmake --install "$build" --prefix "$prefix" >"$top/install.log" 2>&1; then
  cat "$top/install.log"
  exit 1
fi
installed=$prefix/share/quorvane
if [ -L "$installed" ] || [ ! -d "$installed" ]; then
  echo "$installed is not a folder"
  exit 1
fi
if ! diff -r "$build/quorvane-home" "$installed" >"$top/diff"; then
  echo "the installed home differs from $build/quorvane-home:"
  cat "$top/diff"
  exit 1
fi
links=$(find "$installed" -type l)
[ -z "$links" ] || { echo "links in the installed home: $links"; exit 1; }
cd "$top/elsewhere" || exit 1
output=$(printf 'version\npath\n' | env -i PATH="$PATH" HOME="$top/home" \
  "$prefix/bin/Quorvane" -nographics -stdin 2>&1)
status=$?
expected_home="Quorvane Home Directory: $prefix/share/quorvane"
fail=0
grep -qxF "$expected_home" <<<"$output" || { echo "missing: $expected_home"; fail=1; }
grep -qF "(Distribution version #18)." <<<"$output" || { echo "missing the distribution version"; fail=1; }
grep -qF "Current read path: . $prefix/share/quorvane/basic" <<<"$output" ||
  { echo "the read path does not start with the installed folders"; fail=1; }
[ "$status" -eq 0 ] || { echo "exit status $status"; fail=1; }
[ -d "$top/home/.Quorvane" ] || { echo "no preferences folder"; fail=1; }
# The plug-in header stands alone, as plain C and as C++.
header=$prefix/include/quorvane/quorvane_plugin.h
if [ ! -f "$header" ]; then
  echo "missing: $header"; fail=1
else
  printf '#include <quorvane/quorvane_plugin.h>\nint f(Vector* v, PluginData* d) { return d->nbeads + (int)v->x; }\n' >"$top/plugin.c"
  cc -std=c99 -Wall -Werror -fsyntax-only -I"$prefix/include" "$top/plugin.c" ||
    { echo "the installed plug-in header does not compile as C"; fail=1; }
  c++ -x c++ -Wall -Werror -fsyntax-only -I"$prefix/include" "$top/plugin.c" ||
    { echo "the installed plug-in header does not compile as C++"; fail=1; }
fi
if [ "$fail" -ne 0 ]; then
  echo "---- output ----"
  echo "$output"
fi
exit $fail
