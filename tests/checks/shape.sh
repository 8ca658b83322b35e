#!/usr/bin/env bash
# Checks that keep the code's shape: every header compiles on its own, no
# folder's private header is included from another folder, and handlers read
# their words through the language's readers, not with atoi or strcmp.
set -u
top=${1:?source folder}
cd "$top" || exit 2
status=0
folders="runtime knot analysis lattice construct render media ui tangle app"

for header in $(find $folders -name '*.h' 2>/dev/null | sort); do
  if ! g++ -std=c++20 -fsyntax-only -I. -x c++ "$header" 2>/tmp/shape_check.$$; then
    echo "header does not compile alone: $header"
    cat /tmp/shape_check.$$
    status=1
  fi
done
rm -f /tmp/shape_check.$$

for folder in $folders; do
  [ -d "$folder" ] || continue
  if grep -rn --include='*.cpp' --include='*.h' "#include \"${folder}/${folder}_local.h\"" . \
       | grep -v "^\./${folder}/"; then
    echo "${folder}_local.h is included from outside ${folder}/"
    status=1
  fi
done

if grep -rnE '(atoi|strtod|stoi|sscanf|strcmp|strcasecmp)\s*\([^)]*words\[' \
     --include='*.cpp' $folders 2>/dev/null | grep -v 'exact:'; then
  echo "a command word is read with atoi/strcmp and the like: use ints[], doubles[] and is_abbrev, or say why with an 'exact:' comment"
  status=1
fi
exit $status
