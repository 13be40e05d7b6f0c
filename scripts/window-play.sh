#!/usr/bin/env bash
# Plays a run in a real window on a virtual X server, with clicks sent by xdotool: a click on
# the menu's label starts a classic run, timed clicks land the pair a few times, a last click
# misses and the run is lost. Writes the run's summary and a window screenshot of the run under
# way to OUTDIR (default build/window-play). SCREEN=WxH sets the device (default 640x960).
#
# The click times come from a headless run of the same seed played by the harness's perfect
# player: its landing frames, each aimed a few frames into the tile. The window runs in real
# time, so a click can come too late; the script tries again (up to 5 times) until the run
# lands twice and is lost.
#   scripts/window-play.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/window-play}")
seed=5
screen=${SCREEN:-640x960}
width=${screen%x*} height=${screen#*x}
# The menu's classic label is centred 100 points down the stage, which is 384 points wide on a
# 3:4 screen and 320 on the others.
stage_width=$(( width * 4 == height * 3 ? 384 : 320 ))
label_y=$(( 100 * width / stage_width ))
# A best of 12 skips the tutorial and draws the same patterns as a best of 0; 21 plays show no
# interstitial at the run's start.
record='{"stats": {"best": 12, "plays": 21, "launches": 3}}'

./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOLVANE_TESTS=OFF -DZOLVANE_BENCH=OFF >/dev/null
cmake --build build/release -j 8 --target zolvane >/dev/null
zolvane=build/release/tools/zolvane/zolvane

rm -rf "$out"
mkdir -p "$out/reference" "$out/shots"
printf '%s\n' "$record" >"$out/reference/data.json"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$zolvane" --headless --seed $seed --screen $screen \
  --data-dir "$out/reference" --autoplay perfect --until-score 3 --then idle --frames 400 \
  --summary "$out/reference.json" 2>/dev/null
mapfile -t landings < <(grep -o '"frame": [0-9]*' "$out/reference.json" | grep -o '[0-9]*$')
[ "${#landings[@]}" -ge 2 ] || { echo "window-play: the reference run landed ${#landings[@]} times" >&2; exit 1; }

# Seconds from the start click to each landing click, aimed 4 frames into the tile.
clicks=()
previous=1
for frame in "${landings[@]:0:2}"; do
  clicks+=("$(awk -v a="$frame" -v b="$previous" 'BEGIN { printf "%.3f", (a - b) / 60 }')")
  previous=$frame
done
clicks[0]=$(awk -v s="${clicks[0]}" 'BEGIN { printf "%.3f", s + 4 / 60 }')

shots=()
for frame in $(seq 30 10 900); do shots+=(--screenshot-at "$frame:$out/shots/$frame.png"); done

cat >"$out/play.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
"$zolvane" --seed $seed --screen $screen --data-dir "$out/data" --frames 900 --summary "$out/summary.json" \
  ${shots[*]} 2>"$out/log.txt" &
program=\$!
window=\$(xdotool search --sync --name Zolvane | head -1)
# The leaderboard service's sign-in note covers the score for its first 2.5 seconds.
sleep 3
# The menu's label, then the landings, then a click half a turn late.
xdotool mousemove --window "\$window" $((width / 2)) $label_y click 1 \
  sleep ${clicks[0]} mousemove --window "\$window" $((width / 2)) $((height * 3 / 4)) click 1 \
  sleep ${clicks[1]} click 1 \
  sleep 0.45 click 1
wait \$program
EOF
chmod +x "$out/play.sh"

for attempt in 1 2 3 4 5; do
  rm -rf "$out/data" "$out/shots"/*.png
  mkdir -p "$out/data"
  printf '%s\n' "$record" >"$out/data/data.json"
  xvfb-run -a -s "-screen 0 1600x1200x24" "$out/play.sh"
  score=$(grep -o '"score": [0-9]*' "$out/summary.json" | grep -o '[0-9]*$')
  mode=$(grep -o '"mode": [0-9]*' "$out/summary.json" | grep -o '[0-9]*$')
  mapfile -t played < <(grep -o '"frame": [0-9]*' "$out/summary.json" | grep -o '[0-9]*$')
  echo "window-play: attempt $attempt: $score points in ${#played[@]} landings, game mode $mode"
  if [ "$mode" = 3 ] && [ "${#played[@]}" -ge 2 ]; then
    # The picture a quarter of a second after the second landing, well before the late click.
    # A virtual X server may draw fewer than 60 frames a second, so the rate is measured
    # between the two landings, whose clicks were clicks[1] seconds apart.
    shot=$(awk -v a="${played[0]}" -v b="${played[1]}" -v s="${clicks[1]}" 'BEGIN {
      fps = s > 0 && b > a ? (b - a) / s : 60
      shot = int((b + 0.25 * fps) / 10 + 0.5) * 10
      first = int((b + 10) / 10) * 10
      print (shot < first ? first : shot) }')
    cp "$out/shots/$shot.png" "$out/run-under-way.png"
    echo "window-play: $out/run-under-way.png (frame $shot)"
    exit 0
  fi
done
echo "window-play: no run was played and lost" >&2
exit 1
