#!/usr/bin/env bash
# Compiles every translation unit of the test configuration with Clang for its syntax and
# warnings only (-fsyntax-only, warnings fatal as in every build): Clang refuses code that GCC
# takes (a lambda capturing a structured binding) and warns where GCC does not. Nothing is built
# or run; each unit's failure is printed and the run ends non-zero. Every source file is its own
# unit here (no unity build), so that each is checked with only the headers it includes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/clang-check
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZOLVANE_SANITIZE=ON \
      -DZOLVANE_TESTS=ON -DZOLVANE_BENCH=ON -DZOLVANE_UNITY=OFF >/dev/null
cmake -D COMPILE_COMMANDS="$build/compile_commands.json" -D OUTPUT="$build/syntax-commands" \
      -P scripts/SyntaxCommands.cmake
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
tr '\n' '\0' <"$build/syntax-commands" | xargs -0 -P "$jobs" -n 1 sh -c
echo "Clang: $(wc -l <"$build/syntax-commands") translation units without error or warning"
