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

# ---- sanitizers ----
# The whole test run again on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer: any memory fault or undefined behaviour fails it.
asan_status=0
# The knot catalogue is copied from the first build instead of generated again.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" \
  -DQV_CATALOGUE_FROM="$PWD/build/quorvane-home/basic" || asan_status=$?
if ((asan_status == 0)); then
  cmake --build build-asan -j"$jobs" || asan_status=$?
fi
if ((asan_status == 0)); then
  export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE gl || asan_status=$?
  if grep -Eq '^Total Tests: [1-9]' <<<"$gl_listing"; then
    xvfb-run -a -s "-screen 0 1280x1024x24" \
      ctest --test-dir build-asan --output-on-failure -j"$jobs" -L gl || asan_status=$?
  fi
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi
if ((status == 0)); then
  status=$asan_status
fi

# ---- fuzzing ----
# A second build folder, build-fuzz, built by clang with the library
# instrumented for libFuzzer (QV_FUZZ). Every tests/fuzz/NAME_fuzz.cpp is a
# fuzzer run for a bounded time from its seeds in tests/fuzz/corpus/NAME/;
# the inputs it finds go to build-fuzz/corpus/NAME/, crashes to
# build-fuzz/artifacts/NAME/.
fuzz_status=0
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo ||
  fuzz_status=$?
if ((fuzz_status == 0)); then
  cmake --build build-fuzz -j"$jobs" || fuzz_status=$?
fi
if ((fuzz_status == 0)); then
  # The fuzzers share one budget of about five minutes, at least 10 seconds each.
  fuzzers=(tests/fuzz/*_fuzz.cpp)
  seconds=$((300 / ${#fuzzers[@]}))
  ((seconds >= 10)) || seconds=10
  for source in "${fuzzers[@]}"; do
    [[ -e "$source" ]] || continue
    fuzzer=$(basename "$source" .cpp)
    name=${fuzzer%_fuzz}
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name"
    echo "fuzzing $name for $seconds seconds"
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "build-fuzz/fuzz/$fuzzer" -max_total_time="$seconds" -close_fd_mask=3 \
      -artifact_prefix="build-fuzz/artifacts/$name/" \
      "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name" || fuzz_status=$?
  done
fi
if ((status == 0)); then
  status=$fuzz_status
fi
exit "$status"
