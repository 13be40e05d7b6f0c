# Helpers of the scripts that drive the program in a real window on a virtual X server
# (window-play.sh, window-tour.sh). Sourced, from the repository's top folder.

# The virtual screen: tall enough that a 640x1136 device fits at one window pixel per device
# pixel (a window takes at most 90 % of the desktop's height).
window_xvfb_screen="-screen 0 1600x1400x24"

# Installs what is missing and builds the Release program into $zolvane, with as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL says (8 without it).
window_build() {
  ./scripts/install-deps.sh
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF >/dev/null
  cmake --build build/release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}" --target zolvane >/dev/null
  zolvane=build/release/tools/zolvane/zolvane
}

# The stage's width in points for a device of WIDTHxHEIGHT pixels: 384 on a 3:4 screen, 320 on
# the others.
window_stage_width() {
  local width=${1%x*} height=${1#*x}
  echo $(( width * 4 == height * 3 ? 384 : 320 ))
}

# A field of a summary or record file: the first number after "KEY": (empty when none).
window_json_number() {
  { grep -o "\"$1\": *-\\?[0-9.]*" "$2" || true; } | head -1 | grep -o -- '-\?[0-9.]*$' || true
}

# Plays a classic run headless with the harness's perfect player up to a score of 3 and sets
# `landings` to its landing frames and `clicks` to the seconds from the start click to each of
# the first two landing clicks, the first aimed 4 frames into the tile.
#   window_reference DIR SEED SCREEN RECORD
window_reference() {
  local dir=$1 seed=$2 screen=$3 record=$4
  mkdir -p "$dir"
  printf '%s\n' "$record" >"$dir/data.json"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$zolvane" --headless --seed "$seed" --screen "$screen" \
    --data-dir "$dir" --autoplay perfect --until-score 3 --then idle --frames 400 \
    --summary "$dir/summary.json" 2>/dev/null
  mapfile -t landings < <(grep -o '"frame": [0-9]*' "$dir/summary.json" | grep -o '[0-9]*$')
  if [ "${#landings[@]}" -lt 2 ]; then
    echo "window: the reference run landed ${#landings[@]} times" >&2
    return 1
  fi
  clicks=()
  local previous=1 frame
  for frame in "${landings[@]:0:2}"; do
    clicks+=("$(awk -v a="$frame" -v b="$previous" 'BEGIN { printf "%.3f", (a - b) / 60 }')")
    previous=$frame
  done
  clicks[0]=$(awk -v s="${clicks[0]}" 'BEGIN { printf "%.3f", s + 4 / 60 }')
}
