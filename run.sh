#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the game, passing every
# argument through (./run.sh --help lists them).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

exec "$build/tools/zolvane/zolvane" "$@"
