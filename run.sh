#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the game, passing every
# argument through (./run.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build/release
# As many compile jobs as cores, unless CMAKE_BUILD_PARALLEL_LEVEL (CMake's own variable) names
# fewer, or more.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "run.sh: CMAKE_BUILD_PARALLEL_LEVEL must be a number of jobs from 1 to 9999, not \"$jobs\"." >&2
  exit 2
fi
if [ ! -d "$build" ]; then
  echo "Building Zolvane in $build for the first time with $jobs jobs (CMAKE_BUILD_PARALLEL_LEVEL sets" \
       "how many): a few minutes (about 1 on 8 cores, 3 on 2)." >&2
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF >/dev/null
# Progress on one line on a terminal, one line per step elsewhere; anything else the build
# says (warnings, errors) is shown as it comes.
cmake --build "$build" -j "$jobs" 2>&1 | while IFS= read -r line; do
  if [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]]; then
    if [ -t 2 ]; then
      printf '\r\033[KBuilding: %3s%% %.60s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >&2
    else
      printf 'Building: %3s%% %s\n' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >&2
    fi
  elif [[ $line != "Consolidate compiler generated dependencies of target "* ]]; then
    if [ -t 2 ]; then printf '\r\033[K' >&2; fi
    printf '%s\n' "$line" >&2
  fi
done
if [ -t 2 ]; then printf '\r\033[K' >&2; fi

exec "$build/tools/zolvane/zolvane" "$@"
