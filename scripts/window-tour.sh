#!/usr/bin/env bash
# Tours the game in a real window on a virtual X server, with clicks sent by xdotool, as a new
# player would, and keeps a window screenshot at each stop:
#   menu         the main menu after the sign-in note has gone
#   gameover     a classic run landed twice and lost: the game-over row, slid in, over the
#                placeholder banner
#   leaderboard  the leaderboard view, from the row
#   share        the note of a Facebook share (its PNG must appear in <data>/shares)
#   credits      the credits, from the row
#   achievements the achievements view, from the menu (reached by the row's back button)
#   tutorial     the tutorial of a dark run
#   ratedialog   the rating dialog at the next run start, forced by the rating prompt's rule
#   interstitial the placeholder interstitial at the run start that the interstitial rule picks
# The pictures go to OUTDIR (default build/window-tour) as STOP-WxH.png, with the run's summary
# and log. SCREEN=WxH sets the device (default 640x960).
#
# The record and the rating prompt's file are prepared in the data folder before the start:
# the rating prompt has counted 3 events, so the third run start (its 6th event, on a second
# launch of the prompt) meets its rule; after the "later" answer the fourth run start, the
# first with 4 finished runs, shows the interstitial. The landings of the first run are timed
# from a headless reference run, as in window-play.sh; a tour that misses a stop (a click that
# came too late, seen in the program's log as it runs) is tried again, up to 5 times.
#   scripts/window-tour.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/window-common.sh

seed=5
screen=${SCREEN:-640x960}
width=${screen%x*} height=${screen#*x}
sw=$(window_stage_width "$screen")
sh=$(( height * sw / width ))
# A best of 12 skips the classic tutorial, a dark best of 0 shows the dark one; a first launch
# opens no cross-promotion panel; 1 finished run leaves the interstitial to the fourth start.
record='{"stats": {"best": 12, "best_dark": 0, "plays": 1, "launches": 0}}'
ratebox='{"launches": 0, "events": 3, "rated": false}'

# A click at a point of the game's stage, in points.
tap() {
  xdotool mousemove --window "$window" "$(awk -v p="$1" -v s="$scale" 'BEGIN { print int(p * s + 0.5) }')" \
    "$(awk -v p="$2" -v s="$scale" 'BEGIN { print int(p * s + 0.5) }')" click 1
}

# Waits, then notes the time of the stop: its picture is the first the program writes after it,
# and nothing moves on before that picture exists.
stop() {
  sleep "$2"
  local at
  at=$(date +%s.%N)
  echo "$1 $at" >>"$out/stops.txt"
  for _ in $(seq 50); do
    [ -n "$(find "$out/shots" -name '*.png' -newermt "@$at" -print -quit)" ] && return 0
    sleep 0.1
  done
}

# Waits (at most 15 seconds) until the program's log holds COUNT lines with TEXT; otherwise the
# tour has gone astray and ends.
await() {
  local text=$1 count=$2
  for _ in $(seq 150); do
    [ "$(grep -c -- "$text" "$out/log.txt" || true)" -ge "$count" ] && return 0
    sleep 0.1
  done
  echo "window-tour: no \"$text\" (x$count) in the log" >&2
  kill -TERM "$program"
  wait "$program" || true
  exit 1
}

# Taps the play field's middle once a second until the log holds COUNT lines with TEXT: the
# first tile of a path lets the pair wait for ever, so a run is lost by tapping. The log is read
# every tenth of a second, well within the half second between a loss and the game over, in
# which a tap starts no new run.
tap_until() {
  local text=$1 count=$2
  for _ in $(seq 15); do
    tap $(( sw / 2 )) $(( sh / 2 ))
    for _ in $(seq 10); do
      [ "$(grep -c -- "$text" "$out/log.txt" || true)" -ge "$count" ] && return 0
      sleep 0.1
    done
  done
  await "$text" "$count"
}

# Inside the virtual X server: the program and the clicks.
tour() {
  "$zolvane" --seed $seed --screen "$screen" --data-dir "$out/data" --frames 30000 --summary "$out/summary.json" \
    "${shots[@]}" 2>"$out/log.txt" &
  program=$!
  window=$(xdotool search --sync --name Zolvane | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  scale=$(awk -v w="$WIDTH" -v s="$sw" 'BEGIN { print w / s }')

  # The leaderboard service's sign-in note covers the top for its first 2.5 seconds.
  await "game center logged in." 1
  stop menu 3
  # The classic label, two landings, then a click half a turn late.
  xdotool mousemove --window "$window" "$(( WIDTH / 2 ))" "$(awk -v s="$scale" 'BEGIN { print int(100 * s) }')" \
    click 1 sleep "${clicks[0]}" mousemove --window "$window" "$(( WIDTH / 2 ))" "$(( HEIGHT * 3 / 4 ))" click 1 \
    sleep "${clicks[1]}" click 1 sleep 0.45 click 1
  await "send scores:" 1
  local score
  score=$(grep -m1 -o 'send scores: [0-9]*' "$out/log.txt" | grep -o '[0-9]*$')
  if [ "$score" -lt 2 ]; then
    echo "window-tour: the first run scored $score" >&2
    kill -TERM "$program"
    wait "$program" || true
    exit 1
  fi
  # The circling dancer shrinks and the row slides in (under a second) over the banner.
  await "fb banner loaded" 1
  stop gameover 2
  # The row: the leaderboards button, the share button, the credits button.
  tap "$(awk -v s="$sw" 'BEGIN { print s - 84.75 }')" $(( sh - 92 ))
  await "Show leaderboard" 1
  stop leaderboard 0.7
  tap $(( sw / 2 )) $(( sh / 2 ))
  sleep 0.5
  tap 29.75 $(( sh - 204 ))
  await "SocialUI: saved" 1
  stop share 0.5
  # The share's note goes after 2.5 seconds.
  sleep 2.5
  tap "$(awk -v s="$sw" 'BEGIN { print s - 57.25 }')" $(( sh - 140 ))
  stop credits 1
  # Closed by a touch ending on its background, then the row's back button.
  tap $(( sw / 2 )) 30
  sleep 0.5
  tap 32 35
  sleep 0.7
  tap "$(awk -v s="$sw" 'BEGIN { print s / 2 + 41.25 }')" $(( sh - 112 ))
  await "Show achievements" 1
  stop achievements 0.7
  tap $(( sw / 2 )) $(( sh / 2 ))
  sleep 0.5
  # The dark label: a dark run with its tutorial over it.
  tap $(( sw / 2 )) 180
  stop tutorial 0.3
  tap $(( sw / 2 )) $(( sh / 2 ))
  # The dark run lost; after the row's slides a tap starts the next run.
  tap_until "send scores:" 2
  sleep 1.5
  tap $(( sw / 2 )) $(( sh / 2 ))
  stop ratedialog 1
  # "Later": a touch outside the window.
  tap $(( sw / 2 )) 30
  await "game mode before rate:" 1
  tap_until "send scores:" 3
  sleep 1.5
  tap $(( sw / 2 )) $(( sh / 2 ))
  stop interstitial 1
  # Its close button.
  tap $(( sw - 34 )) 34
  await "fb interstitial closed" 1
  kill -TERM "$program"
  wait "$program"
}

if [ "${WINDOW_TOUR_INSIDE:-}" = 1 ]; then
  out=$1 zolvane=$2
  clicks=("$3" "$4")
  mapfile -t shots <"$out/shots.txt"
  tour
  exit 0
fi

out=$(realpath -m "${1:-build/window-tour}")
window_build
rm -rf "$out"
mkdir -p "$out"
window_reference "$out/reference" $seed "$screen" "$record"

stops=(menu gameover leaderboard share credits achievements tutorial ratedialog interstitial)
complete=
for attempt in 1 2 3 4 5; do
  rm -rf "$out/data" "$out/shots" "$out/stops.txt" "$out/summary.json"
  mkdir -p "$out/data" "$out/shots"
  printf '%s\n' "$record" >"$out/data/data.json"
  printf '%s\n' "$ratebox" >"$out/data/ratebox.json"
  for frame in $(seq 10 10 30000); do printf '%s\n' --screenshot-at "$frame:$out/shots/$frame.png"; done >"$out/shots.txt"
  if ! WINDOW_TOUR_INSIDE=1 xvfb-run -a -s "$window_xvfb_screen" "$0" "$out" "$zolvane" "${clicks[@]}"; then
    echo "window-tour: attempt $attempt went astray"
    continue
  fi

  problems=()
  mapfile -t played < <(grep -o '"frame": [0-9]*' "$out/summary.json" | grep -o '[0-9]*$')
  [ "${#played[@]}" -ge 2 ] || problems+=("the first run landed ${#played[@]} times")
  for expected in showLeaderboard "saveScreenshot Facebook" showAchievements showAdmobBig; do
    grep -q "\"$expected" "$out/summary.json" || problems+=("no $expected")
  done
  grep -q 'game mode before rate:' "$out/log.txt" || problems+=("no rating dialog")
  grep -q 'FPInterstitialAd.show' "$out/summary.json" || problems+=("no interstitial shown")
  ls "$out/data/shares/"*.png >/dev/null 2>&1 || problems+=("no PNG in the shares folder")
  plays=$(window_json_number plays "$out/data/data.json")
  [ "$plays" = 4 ] || problems+=("$plays finished runs instead of 4")
  echo "window-tour: attempt $attempt: ${#played[@]} landings, $plays finished runs${problems:+; ${problems[*]}}"
  if [ "${#problems[@]}" -eq 0 ]; then
    complete=1
    break
  fi
done
[ -n "$complete" ] || { echo "window-tour: no complete tour" >&2; exit 1; }

# Each stop's picture: the first shot written after it.
for stop in "${stops[@]}"; do
  at=$(awk -v s="$stop" '$1 == s { print $2 }' "$out/stops.txt")
  # The whole list is read: a reader that stops early breaks the pipe, which ends the script.
  shot=$(find "$out/shots" -name '*.png' -newermt "@$at" -printf '%T@ %p\n' | sort -n | awk 'NR == 1 { print $2 }')
  [ -n "$shot" ] || { echo "window-tour: no picture after the stop $stop" >&2; exit 1; }
  cp "$shot" "$out/$stop-$screen.png"
  echo "window-tour: $out/$stop-$screen.png ($(basename "$shot" .png))"
done
