#!/usr/bin/env bash
# Installs what is missing, builds the sanitized test configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

# The code is laid out as .clang-format says; a file that differs fails the run before the build.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

# The build's jobs, and the tests run at once: CMAKE_BUILD_PARALLEL_LEVEL where set (a shared
# machine, or one short of memory), else one per core.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
build=build/test
# Line tables only (-g1): enough for the sanitizers' stack traces, and a third less compile time.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
      -DZOLVANE_SANITIZE=ON -DZOLVANE_TESTS=ON -DZOLVANE_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

# LeakSanitizer does not follow the C library's dynamic thread-local blocks
# (intercept_tls_get_addr=0): tracking them (those of libraries loaded at run time, the GL driver
# among them), it read a stale entry and its tracer crashed at exit, in whichever test binary's
# layout left one. The blocks stay reachable through each thread's static TLS, which it still
# scans.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
# One ctest entry per test suite, its cases in one process (a failure names its case); a failure
# is final, except a crash of LeakSanitizer's tracer (tests/retry_tracer_crash.sh).
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
