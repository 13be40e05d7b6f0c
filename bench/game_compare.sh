#!/usr/bin/env bash
# Times the game's frame of two builds in one run: bench_game of this tree beside the bench_game
# of another build (an earlier commit, say), taking turns (the order swapped every round), on
# two cores and on all of them. Prints, per build and core count, the median over the rounds of
# the frame's 50th, 95th and 99th percentile (milliseconds) and the most draw calls of a frame,
# and the ratio of this tree's figures to the other build's.
#
#   bench/game_compare.sh --baseline PROGRAM [--rounds N] [--program PROGRAM]
#
# Builds this tree's bench_game in build/bench first (Release) unless --program names one.
# See bench/README.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: bench/game_compare.sh --baseline PROGRAM [--rounds N] [--program PROGRAM]" >&2
  exit 2
}
rounds=3
baseline=""
program=""
while [ $# -gt 0 ]; do
  case $1 in
    --rounds|--baseline|--program)
      [ $# -ge 2 ] || { echo "game_compare.sh: $1 needs a value" >&2; usage; }
      case $1 in
        --rounds) rounds=$2 ;;
        --baseline) baseline=$2 ;;
        --program) program=$2 ;;
      esac
      shift 2 ;;
    -h|--help) echo "usage: bench/game_compare.sh --baseline PROGRAM [--rounds N] [--program PROGRAM]"; exit 0 ;;
    *) echo "game_compare.sh: unknown argument $1" >&2; usage ;;
  esac
done
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "game_compare.sh: not a positive whole number: $rounds" >&2; usage; }
[ -n "$baseline" ] || { echo "game_compare.sh: --baseline is needed" >&2; usage; }
for p in "$baseline" ${program:+"$program"}; do
  [ -x "$p" ] || { echo "game_compare.sh: no program at $p" >&2; exit 1; }
done
if [ -z "$program" ]; then
  build=$root/build/bench
  echo "Building bench_game in $build ..." >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target bench_game >/dev/null
  program=$build/bench/bench_game
fi

programs=("$program" "$baseline")
names=(new baseline)
# Two cores as the issue measures them (llvmpipe's rasteriser threads on those two), and every
# core with llvmpipe's own choice of threads.
setups=("2 taskset -c 0,1 env LP_NUM_THREADS=2" "$(nproc) env -u LP_NUM_THREADS")
# The same fixed malloc thresholds for both builds (see bench/bunnymark.sh).
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy

results=$(mktemp)
output=$(mktemp)
trap 'rm -f "$results" "$output"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  for setup in "${setups[@]}"; do
    cores=${setup%% *}
    read -r -a launch <<<"${setup#* }"
    order=(0 1)
    if ((round % 2 == 0)); then order=(1 0); fi
    for i in "${order[@]}"; do
      echo "round $round/$rounds: ${names[$i]}, $cores cores" >&2
      if ! "${launch[@]}" "${programs[$i]}" --benchmark_format=json >"$output" 2>/dev/null; then
        echo "game_compare.sh: ${programs[$i]} failed" >&2
        exit 1
      fi
      # The counters of the one benchmark, "name": value per line.
      awk -v who="${names[$i]}" -v cores="$cores" -F'[":, ]+' '
          $2 ~ /^(frame_p50|frame_p95|frame_p99|draws)$/ { printf "%s %s %s %s\n", who, cores, $2, $3 }' \
        "$output" >>"$results"
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The median over the rounds of one counter of one build at one core count.
median() {
  awk -v who="$1" -v cores="$2" -v key="$3" '$1 == who && $2 == cores && $3 == key { print $4 }' "$results" |
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
                                          else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "The game's frame: $rounds rounds; load average $load_before before, $load_after after"
echo "Milliseconds per frame (medians over the rounds); draws: the most draw calls of a frame."
echo "cores  build        p50     p95     p99  draws"
for setup in "${setups[@]}"; do
  cores=${setup%% *}
  for who in baseline new; do
    awk -v c="$cores" -v w="$who" -v p50="$(median "$who" "$cores" frame_p50)" \
        -v p95="$(median "$who" "$cores" frame_p95)" -v p99="$(median "$who" "$cores" frame_p99)" \
        -v d="$(median "$who" "$cores" draws)" \
        'BEGIN { printf "%5s  %-8s  %6.2f  %6.2f  %6.2f  %5g\n", c, w, p50, p95, p99, d }'
  done
  awk -v c="$cores" \
      -v a50="$(median new "$cores" frame_p50)" -v b50="$(median baseline "$cores" frame_p50)" \
      -v a95="$(median new "$cores" frame_p95)" -v b95="$(median baseline "$cores" frame_p95)" \
      -v a99="$(median new "$cores" frame_p99)" -v b99="$(median baseline "$cores" frame_p99)" \
      'BEGIN { printf "%5s  %-8s  %6.2f  %6.2f  %6.2f\n", c, "new/base", a50 / b50, a95 / b95, a99 / b99 }'
done
