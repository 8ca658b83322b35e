# Shared by the checks that feed a running program with a display its input
# lines as time passes (sourced): the build folder from the first argument,
# a private screen, a private folder with home/ and work/ (the working
# folder), and a wait for the view window before the first line.
# shellcheck shell=bash
set -u
build=${1:?build folder}
. "$(dirname "${BASH_SOURCE[0]}")/private_screen.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "no display"
  exit 77
fi
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir -p "$top/home" "$top/work"
cd "$top/work" || exit 1

# Counted from a started program: a slow start (a sanitizer build on a busy
# machine) must not eat the gaps between the lines that follow.
wait_for_view_window() {
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Quorvane": (' && break
    sleep 0.1
  done
}
