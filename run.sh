#!/usr/bin/env bash
# Build everything and start the program; arguments go to the program,
# e.g. ./run.sh -nographics -stdin
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
source .ci/packages.sh
qv_install_packages
qv_build
exec build/Quorvane "$@"
