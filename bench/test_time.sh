#!/usr/bin/env bash
# Times ./test.sh as a fresh clone runs it: a new clone of a commit, no compiler cache, on the
# given cores. Prints its wall and CPU time (user + sys of the build and every test).
#   bench/test_time.sh [COMMIT] [CORES]        bench/test_time.sh bc8d424 0,1
set -euo pipefail
commit=${1:-HEAD} cores=${2:-0-$(($(nproc) - 1))}
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
sha=$(git -C "$repo" rev-parse "$commit")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$repo" "$work/src"
git -C "$work/src" checkout -q "$sha"
cd "$work/src"
export CCACHE_DISABLE=1
measure() {
  local label=$1; shift
  /usr/bin/time -f "$label: wall %e s, CPU %U s user + %S s sys" -o "$work/time" "$@" >"$work/log" 2>&1 ||
    { tail -n 40 "$work/log"; echo "$label failed"; exit 1; }
  cat "$work/time"
}
echo "commit ${sha:0:7} on cores $cores ($(taskset -c "$cores" nproc) of them)"
measure "test.sh" taskset -c "$cores" ./test.sh
tail -n 3 "$work/log" | grep -E "tests passed|Total Test" || true
