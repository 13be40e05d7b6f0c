#!/usr/bin/env bash
# Times the engine's bunnymark beside its raw OpenGL ES twin in one run: the two programs take
# turns (the order swapped every round), each run reports the medians of its frames, and the
# table shows the median over the rounds and the ratio engine / OpenGL ES.
#
#   bench/bunnymark.sh [--rounds N] [--frames N] [--sizes "1000 5000 10000"] [--baseline PROGRAM]
#
# --baseline takes another build of bench_bunnymark (of an earlier commit, say) and runs it in
# every round as well, to compare the engine's main-thread time before and after a change.
# Builds the two programs in build/bench first (Release). See bench/README.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: bench/bunnymark.sh [--rounds N] [--frames N] [--sizes \"N ...\"] [--baseline PROGRAM]" >&2
  exit 2
}
rounds=5
frames=120
sizes="1000 5000 10000"
baseline=""
while [ $# -gt 0 ]; do
  case $1 in
    --rounds|--frames|--sizes|--baseline)
      [ $# -ge 2 ] || { echo "bunnymark.sh: $1 needs a value" >&2; usage; }
      case $1 in
        --rounds) rounds=$2 ;;
        --frames) frames=$2 ;;
        --sizes) sizes=$2 ;;
        --baseline) baseline=$2 ;;
      esac
      shift 2 ;;
    -h|--help) echo "usage: bench/bunnymark.sh [--rounds N] [--frames N] [--sizes \"N ...\"] [--baseline PROGRAM]"; exit 0 ;;
    *) echo "bunnymark.sh: unknown argument $1" >&2; usage ;;
  esac
done
for n in $rounds $frames $sizes; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "bunnymark.sh: not a positive whole number: $n" >&2; usage; }
done
if [ -n "$baseline" ] && [ ! -x "$baseline" ]; then
  echo "bunnymark.sh: no program at $baseline" >&2
  exit 1
fi

build=$root/build/bench
echo "Building the bunnymark in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_bunnymark bench_bunnymark_gl >/dev/null

programs=("$build/bench/bench_bunnymark" "$build/bench/bench_bunnymark_gl")
names=(engine opengl)
if [ -n "$baseline" ]; then
  programs+=("$baseline")
  names+=(baseline)
fi

# glibc raises its mmap threshold as large blocks are freed, so whether the driver's large
# per-frame blocks are mapped afresh (their pages faulted in, on the main thread) every frame
# depends on each program's history of allocations. The same fixed thresholds for every program
# take that out of the comparison.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456

results=$(mktemp)
trap 'rm -f "$results"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  for n in $sizes; do
    order=("${!programs[@]}")
    if ((round % 2 == 0)); then order=($(printf '%s\n' "${order[@]}" | tac)); fi
    for i in "${order[@]}"; do
      echo "round $round/$rounds: ${names[$i]}, $n sprites" >&2
      line=$("${programs[$i]}" --sprites "$n" --frames "$frames" 2>/dev/null | grep '^program=')
      echo "${names[$i]} $n $line" >>"$results"
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The median over the rounds of one value ("frame_ms", "cpu_ms", "allocs") of one program.
median() {
  awk -v name="$1" -v n="$2" -v key="$3" '$1 == name && $2 == n {
      for (i = 3; i <= NF; i++) { split($i, kv, "="); if (kv[1] == key) print kv[2] } }' "$results" |
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                                          else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "Bunnymark: $(nproc) cores, LP_NUM_THREADS=${LP_NUM_THREADS:-unset}, $rounds rounds of $frames frames;" \
     "load average $load_before before, $load_after after"
echo "Milliseconds per frame (medians). cpu: main-thread CPU time; own: engine cpu - OpenGL ES cpu."
header="sprites  engine  opengl  ratio  engine cpu  opengl cpu  engine own  allocs/frame"
[ -n "$baseline" ] && header+="  baseline  baseline cpu  baseline own"
echo "$header"
for n in $sizes; do
  engine=$(median engine "$n" frame_ms)
  opengl=$(median opengl "$n" frame_ms)
  engine_cpu=$(median engine "$n" cpu_ms)
  opengl_cpu=$(median opengl "$n" cpu_ms)
  row=$(awk -v n="$n" -v e="$engine" -v o="$opengl" -v ec="$engine_cpu" -v oc="$opengl_cpu" \
            -v a="$(median engine "$n" allocs)" \
            'BEGIN { printf "%7d  %6.2f  %6.2f  %5.2f  %10.3f  %10.3f  %10.3f  %12s", n, e, o, e / o, ec, oc, ec - oc, a }')
  if [ -n "$baseline" ]; then
    row+=$(awk -v b="$(median baseline "$n" frame_ms)" -v bc="$(median baseline "$n" cpu_ms)" -v oc="$opengl_cpu" \
               'BEGIN { printf "  %8.2f  %12.3f  %12.3f", b, bc, bc - oc }')
  fi
  echo "$row"
done
