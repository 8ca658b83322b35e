#!/usr/bin/env bash
# The home folder a build assembles. In the build tree under test: a real
# folder holding a current copy of resources/. On a temporary copy of the
# source tree, built into a temporary folder with a stand-in outside program:
# a changed, an added and a removed resource file are refreshed by the next
# build, what the build added itself (the program in resource/Linux/, data
# generated into the home) survives the refresh, installing the home gives
# the same layout under share/quorvane, and the build writes nothing into the
# source tree it builds.
set -u
build=${1:?build folder}
source=${2:?source folder}
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
fail=0
say() { echo "$*"; fail=1; }

# ---- the build tree under test ----
home=$build/quorvane-home
if [ -L "$home" ] || [ ! -d "$home" ]; then
  say "$home is not a folder of its own"
else
  [ -f "$home/resource/QVversions-4825.txt" ] || say "the home has no versions file"
  links=$(find "$home" -type l)
  [ -z "$links" ] || say "links in the home: $links"
  (cd "$source/resources" && find . -type f) | while read -r name; do
    cmp -s "$source/resources/$name" "$home/$name" ||
      echo "the home's ${name#./} differs from resources/ (build again)"
  done >"$top/stale"
  [ -s "$top/stale" ] && { cat "$top/stale"; fail=1; }
fi

# ---- a temporary copy of the tree ----
copy=$top/source
mkdir "$copy"
# Without git's data and build folders, the one under test among them.
build_real=$(cd "$build" && pwd -P)
source_real=$(cd "$source" && pwd -P)
excludes=(--exclude=./.git --exclude=./build --exclude='./build-*')
case $build_real in
"$source_real"/*) excludes+=(--exclude="./${build_real#"$source_real"/}") ;;
esac
tar -C "$source" "${excludes[@]}" -cf - . |
  tar -C "$copy" -xf - || { echo "cannot copy the source tree"; exit 1; }
printf 'int main() { return 0; }\n' >"$copy/home_probe.cpp"
cat >>"$copy/CMakeLists.txt" <<'EOF'
add_executable(home_probe home_probe.cpp)
qv_home_program(home_probe)
EOF
# Every file of the copy with its checksum: a build must leave them as they are.
tree_state() { (cd "$copy" && find . -type f -print0 | sort -z | xargs -0 sha1sum); }
out=$top/build
# The home's programs link the whole library: built one file at a time it
# would outlast the check's time limit.
jobs=$(nproc 2>/dev/null || echo 2)
refresh() {
  cmake --build "$out" --target quorvane_home --parallel "$jobs" >"$top/build.log" 2>&1 ||
    { cat "$top/build.log"; say "the home target failed to build"; }
  tree_state >"$top/tree.after"
  diff "$top/tree.before" "$top/tree.after" >"$top/diff" ||
    { cat "$top/diff"; say "the build wrote into the source tree"; }
}
tree_state >"$top/tree.before"
if ! cmake -S "$copy" -B "$out" -DBUILD_TESTING=OFF >"$top/configure.log" 2>&1; then
  cat "$top/configure.log"
  echo "the copy does not configure"
  exit 1
fi
refresh
h=$out/quorvane-home
[ -f "$h/resource/QVversions-4825.txt" ] || say "first build: no versions file in the home"
[ -x "$h/resource/Linux/home_probe" ] || say "first build: the program is not in resource/Linux/"
diff -r "$copy/resources" "$h" -x Linux >"$top/diff" || { cat "$top/diff"; say "first build: the home is not a copy of resources/"; }

# Data a later build step generates into the home, and the resource changes.
printf 'generated\n' >"$h/resource/catalogue.dat"
printf '%% changed\n' >>"$copy/resources/resource/quorvanerc.qvs"
printf '%% added\n' >"$copy/resources/special/added.qvs"
mkdir -p "$copy/resources/extra/deeper"
printf 'deep\n' >"$copy/resources/extra/deeper/file.txt"
rm "$copy/resources/demos/README.qvs"
rm "$copy/resources/special/README.qvs"  # a file that becomes a folder
mkdir "$copy/resources/special/README.qvs"
printf 'inner\n' >"$copy/resources/special/README.qvs/inner.txt"
tree_state >"$top/tree.before"
refresh
cmp -s "$copy/resources/resource/quorvanerc.qvs" "$h/resource/quorvanerc.qvs" ||
  say "a changed resource file is not refreshed"
cmp -s "$copy/resources/special/added.qvs" "$h/special/added.qvs" ||
  say "an added resource file is not copied"
cmp -s "$copy/resources/extra/deeper/file.txt" "$h/extra/deeper/file.txt" ||
  say "an added resource folder is not copied"
[ -e "$h/demos/README.qvs" ] && say "a removed resource file stays in the home"
cmp -s "$copy/resources/special/README.qvs/inner.txt" "$h/special/README.qvs/inner.txt" ||
  say "a resource file that became a folder is not refreshed"
[ "$(cat "$h/resource/catalogue.dat" 2>/dev/null)" = generated ] ||
  say "data generated into the home did not survive the refresh"
[ -x "$h/resource/Linux/home_probe" ] || say "the program in resource/Linux/ did not survive the refresh"

rm -r "$copy/resources/extra"
tree_state >"$top/tree.before"
refresh
[ -e "$h/extra" ] && say "a removed resource folder stays in the home"

# The program changes: the home gets the new one.
printf 'int main() { return 3; }\n' >"$copy/home_probe.cpp"
tree_state >"$top/tree.before"
refresh
"$h/resource/Linux/home_probe"
[ $? -eq 3 ] || say "a rebuilt program is not refreshed in resource/Linux/"

# ---- installing it ----
prefix=$top/prefix
if cmake --install "$out" --component home --prefix "$prefix" >"$top/install.log" 2>&1; then
  diff -r "$h" "$prefix/share/quorvane" >"$top/diff" ||
    { cat "$top/diff"; say "the installed home differs from the build tree's"; }
  [ -x "$prefix/share/quorvane/resource/Linux/home_probe" ] ||
    say "the program is not installed executable in share/quorvane/resource/Linux/"
else
  cat "$top/install.log"
  say "installing the home failed"
fi

exit $fail
