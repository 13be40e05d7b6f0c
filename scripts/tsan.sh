#!/usr/bin/env bash
# Builds the test folders whose code runs on more than one thread (the worker's decoding, the
# HTTP transport, the link opener's watcher, the fuzzers' watchdog) with ThreadSanitizer, in a
# build folder of its own, and runs their suites as test.sh does: a data race or a lock-order
# inversion stops its suite and fails the run. ThreadSanitizer cannot share a process with
# AddressSanitizer, so this is a build beside test.sh's, not a part of it. Races inside libraries
# that are not ours are suppressed in scripts/tsan-suppressions.txt, each with its reason; a race
# in our code is mended, never suppressed. Arguments go to ctest (`-R shell.Promo`).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# The scene graph and the tools' tests never start a thread: they are left out.
folders=(platform render game screens shell)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
build=build/tsan
# As test.sh's build: line tables only, the libraries at -O1 and the tests' own code at -O0.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DZOLVANE_SANITIZE=thread -DZOLVANE_TESTS=ON -DZOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${folders[@]/#/test_}"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
# Each folder's suites carry its name as their label.
labels=$(IFS='|' && echo "${folders[*]}")
ctest --test-dir "$build" --output-on-failure -j "$jobs" -L "^($labels)\$" "$@"
