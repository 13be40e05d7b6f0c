#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and runs the main program,
# passing every argument through.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# Until the game exists, the engine demo runs in its place.
echo "Zolvane is not playable yet: running the engine demo instead (tweened quads; drag the yellow one)." >&2
exec "$build/tools/demo/zolvane-demo" "$@"
