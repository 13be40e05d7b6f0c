#!/usr/bin/env bash
# Starts the game in a real window on a 1280 x 1024 virtual X server without a window manager,
# as a new user would (a 640 x 1136 device, a fresh data folder), and checks:
# - the first picture the window presented is the launch image, not a black or empty window;
# - the window lies wholly on the screen, centred;
# - resized to 900 x 700, the window shows the whole device, scaled to fit between black bars,
#   and a click on the menu's achievements button where it is seen opens the achievements view.
# The program's log tells when it is ready for each step; every wait is bounded.
#   game_window_fit.sh XVFB_RUN ZOLVANE PROBE LAUNCH_IMAGE WORKDIR
set -euo pipefail

# Inside the virtual X server: the program and the window's moves. Writes the window's first
# geometry to placed.txt; the program writes the pictures and the summary.
if [ "${1:-}" = inside ]; then
  zolvane=$2 work=$3
  "$zolvane" --screen 640x1136 --ads none --data-dir "$work/data" --summary "$work/summary.json" \
    --screenshot-at "first:$work/first.png" --screenshot-at "end:$work/end.png" 2>"$work/log.txt" &
  program=$!
  give_up() {
    echo "game_window_fit: $*; the program's log:" >&2
    cat "$work/log.txt" >&2
    kill -TERM "$program" 2>/dev/null || true
    wait "$program" || true
    exit 1
  }
  # Tries a command every tenth of a second until it succeeds, for at most that many seconds.
  within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
      kill -0 "$program" 2>/dev/null || give_up "the program ended early"
      [ "$SECONDS" -lt "$deadline" ] || return 1
      sleep 0.1
    done
  }
  logged() { grep -q -- "$1" "$work/log.txt"; }
  sized() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
  }

  # A loaded machine takes its time to start a sanitized build.
  within 300 xdotool search --onlyvisible --name '^Zolvane$' >/dev/null || give_up "no window was shown"
  window=$(xdotool search --onlyvisible --name '^Zolvane$' | head -1)
  xdotool getwindowgeometry --shell "$window" >"$work/placed.txt"
  within 300 logged "game center logged in." || give_up "the game did not start"

  xdotool windowsize "$window" 900 700
  within 60 sized 900 700 || give_up "the window was not resized"
  # The device is the window's first size; the stage is 320 x 568 points on it.
  eval "$(cat "$work/placed.txt")"
  # The achievements button is centred at (201.25, 456) points: where the fitted picture shows it.
  read -r x y < <(awk -v dw="$WIDTH" -v dh="$HEIGHT" 'BEGIN {
    s = 900 / dw < 700 / dh ? 900 / dw : 700 / dh
    w = int(dw * s + 0.5); h = int(dh * s + 0.5)
    left = int((900 - w) / 2); top = int((700 - h) / 2)
    printf "%d %d\n", left + 201.25 / 320 * w + 0.5, top + 456 / 568 * h + 0.5 }')
  # The window has had the focus since it was mapped under the pointer, but a slow start may
  # let the program hear of that only now, and a click that comes with the news is taken for
  # the click that gave the focus and dropped. A first click on the left bar, where nothing is,
  # is that click.
  xdotool mousemove --window "$window" 20 350
  xdotool click 1
  xdotool mousemove --window "$window" "$x" "$y"
  xdotool click 1
  within 60 logged "Show achievements" || give_up "the click at $x,$y did not reach the achievements button"

  # Closing the window's program ends the run: the last picture and the summary are written.
  kill -TERM "$program"
  wait "$program"
  exit
fi

xvfb_run=$1 zolvane=$2 probe=$3 launch=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
# The window path, not the offscreen driver that the other tests use.
unset SDL_VIDEODRIVER
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The window's threads make LeakSanitizer's tracer crash now and then at exit; that alone is run
# again.
"$here/../retry_tracer_crash.sh" "$xvfb_run" -a -s "-screen 0 1280x1024x24" "$here/game_window_fit.sh" inside \
  "$zolvane" "$work"
fail() {
  echo "game_window_fit: $*" >&2
  exit 1
}

# Wholly on the screen, and centred (to a pixel).
eval "$(cat "$work/placed.txt")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
  fail "the window (${WIDTH}x$HEIGHT at $X,$Y) does not lie wholly on the 1280x1024 screen"
[ $((2 * X + WIDTH - 1280)) -ge -1 ] && [ $((2 * X + WIDTH - 1280)) -le 1 ] &&
  [ $((2 * Y + HEIGHT - 1024)) -ge -1 ] && [ $((2 * Y + HEIGHT - 1024)) -le 1 ] ||
  fail "the window (${WIDTH}x$HEIGHT at $X,$Y) is not centred"

# The first picture: the launch image at the window's size, its sky, title, cube and sand.
"$probe" "$work/first.png" --like "$launch" $((WIDTH / 2)),20 30,$((HEIGHT / 2)) $((WIDTH / 5)),$((HEIGHT * 2 / 5)) \
  $((WIDTH / 2)),$((HEIGHT * 3 / 4)) $((WIDTH / 2)),$((HEIGHT - 20)) $((WIDTH - 30)),$((HEIGHT - 40)) ||
  fail "the first picture shown is not the launch image ($work/first.png)"

# After the resize: the device's picture 394 x 700, 253 pixels from the left, black bars beside
# it; in it the achievements view, whose rows are where the device puts them, the first near
# the top and the last near the bottom, and its background reaching every corner.
"$probe" "$work/end.png" 5,5=000000 249,350=000000 651,350=000000 895,695=000000 \
  256,3=101c2a 644,3=101c2a 256,696=101c2a 644,696=101c2a 540,143=1b2b3d 540,498=1b2b3d ||
  fail "the resized window does not show the whole device between bars ($work/end.png)"
grep -q '"showAchievements"' "$work/summary.json" || fail "the summary has no showAchievements"
echo "game_window_fit: the window was placed, fitted and clicked through ($work)"
