#!/usr/bin/env bash
# Build everything and run every test. Tests labelled gl run under Xvfb.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source .ci/packages.sh
qv_install_packages
qv_build

jobs=$(nproc)
status=0
ctest --test-dir build --output-on-failure -j"$jobs" -LE gl || status=$?

gl_listing=$(ctest --test-dir build -N -L gl)
if grep -Eq '^Total Tests: [1-9]' <<<"$gl_listing"; then
  gl_status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build --output-on-failure -j"$jobs" -L gl || gl_status=$?
  if ((status == 0)); then
    status=$gl_status
  fi
fi
exit "$status"
