#!/usr/bin/env bash
# Compares the game's start-up before and after a change, in one run: an earlier build (the
# baseline) and this tree's take turns, the order swapped every round, on all cores and on two.
# For each build and core count it prints
#   - first frame: bench_startup's median time from starting the program to its first presented
#     frame (its own nine runs per round), the median over the rounds;
#   - process: the wall time of a whole `zolvane --headless --frames 1` (a fresh data folder each
#     time), the median of every run;
#   - peak RSS: the largest resident size of those runs (/usr/bin/time's maximum), their median.
#
#   bench/startup_compare.sh --baseline BUILD [--build BUILD] [--rounds N] [--runs N] [--cores "all 2"]
#
# --baseline is a Release build folder of the earlier commit with the targets zolvane,
# bench_startup and assets built; --build one of this tree, else it is built in build/bench
# first (Release). "2" cores means `taskset -c 0,1` with LP_NUM_THREADS=2. See bench/README.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: bench/startup_compare.sh --baseline BUILD [--build BUILD] [--rounds N] [--runs N] [--cores \"all 2\"]" >&2
  exit 2
}
baseline=""
build=""
rounds=5
runs=5
cores="all 2"
while [ $# -gt 0 ]; do
  case $1 in
    --baseline|--build|--rounds|--runs|--cores)
      [ $# -ge 2 ] || { echo "startup_compare.sh: $1 needs a value" >&2; usage; }
      case $1 in
        --baseline) baseline=$2 ;;
        --build) build=$2 ;;
        --rounds) rounds=$2 ;;
        --runs) runs=$2 ;;
        --cores) cores=$2 ;;
      esac
      shift 2 ;;
    -h|--help) echo "usage: bench/startup_compare.sh --baseline BUILD [--build BUILD] [--rounds N] [--runs N] [--cores \"all 2\"]"; exit 0 ;;
    *) echo "startup_compare.sh: unknown argument $1" >&2; usage ;;
  esac
done
[ -n "$baseline" ] || { echo "startup_compare.sh: --baseline is needed" >&2; usage; }
for n in $rounds $runs; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "startup_compare.sh: not a positive whole number: $n" >&2; usage; }
done
for c in $cores; do
  [ "$c" = all ] || [ "$c" = 2 ] || { echo "startup_compare.sh: cores are \"all\" or \"2\", not $c" >&2; usage; }
done
[ -x /usr/bin/time ] || { echo "startup_compare.sh: /usr/bin/time is needed (Debian package time)" >&2; exit 1; }
if [ -z "$build" ]; then
  build=$root/build/bench
  echo "Building this tree in $build ..." >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target zolvane bench_startup assets >/dev/null
fi
for folder in "$baseline" "$build"; do
  for file in tools/zolvane/zolvane bench/bench_startup assets/atlas.png; do
    [ -e "$folder/$file" ] || { echo "startup_compare.sh: no $file in $folder" >&2; exit 1; }
  done
done

folders=("$(cd "$baseline" && pwd)" "$(cd "$build" && pwd)")
names=(before after)

results=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$results" "$scratch"' EXIT

# Runs a command on the given cores: all of them, or the first two with llvmpipe told so.
on_cores() {
  local c=$1
  shift
  if [ "$c" = 2 ]; then
    taskset -c 0,1 env LP_NUM_THREADS=2 "$@"
  else
    "$@"
  fi
}

# Warms the file cache and the GPU driver's shader cache for both builds alike.
for folder in "${folders[@]}"; do
  (cd "$scratch" && "$folder/tools/zolvane/zolvane" --headless --frames 1 >/dev/null 2>&1)
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((round = 1; round <= rounds; round++)); do
  for c in $cores; do
    order=(0 1)
    if ((round % 2 == 0)); then order=(1 0); fi
    for i in "${order[@]}"; do
      folder=${folders[$i]}
      echo "round $round/$rounds: ${names[$i]}, $c cores" >&2
      # The median row of Google Benchmark's table: name, time, unit, ...
      first=$(cd "$scratch" && on_cores "$c" "$folder/bench/bench_startup" 2>/dev/null |
        awk '/_median/ { print $2; exit }')
      echo "${names[$i]} $c first $first" >>"$results"
      for ((run = 1; run <= runs; run++)); do
        start=$EPOCHREALTIME
        (cd "$scratch" && on_cores "$c" /usr/bin/time -f %M -o "$scratch/rss" \
          "$folder/tools/zolvane/zolvane" --headless --frames 1 >/dev/null 2>&1)
        end=$EPOCHREALTIME
        echo "${names[$i]} $c process $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')" >>"$results"
        echo "${names[$i]} $c rss $(awk '{ printf "%.1f", $1 / 1024 }' "$scratch/rss")" >>"$results"
      done
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() {
  awk -v name="$1" -v c="$2" -v key="$3" '$1 == name && $2 == c && $3 == key { print $4 }' "$results" |
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                                          else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "Start-up: $(nproc) cores on the machine, $rounds rounds ($runs whole runs each);" \
     "load average $load_before before, $load_after after"
echo "Milliseconds and megabytes, medians. first frame: bench_startup; process: zolvane --headless --frames 1."
echo "cores  build   first frame  process  peak RSS"
for c in $cores; do
  for name in "${names[@]}"; do
    printf "%5s  %-6s  %11s  %7s  %8s\n" "$c" "$name" "$(median "$name" "$c" first)" \
      "$(median "$name" "$c" process)" "$(median "$name" "$c" rss)"
  done
done
