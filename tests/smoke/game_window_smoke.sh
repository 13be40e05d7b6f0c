#!/usr/bin/env bash
# Starts the game in a real window on a virtual X server, as ./run.sh does, on a fresh data
# folder, and checks the screenshot of what the window shows after the launch image: the
# background, the classic mode's title and the four menu buttons' faces (none of them moves). Then
# the same on a system at its limit of threads.
#   game_window_smoke.sh XVFB_RUN ZOLVANE PROBE THREAD_REFUSER WORKDIR
set -euo pipefail
xvfb_run=$1 zolvane=$2 probe=$3 refuser=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
# The window path, not the offscreen driver that the other tests use.
unset SDL_VIDEODRIVER
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A desktop tall enough for the whole 640 x 960 device at one pixel per pixel. The window's
# threads make LeakSanitizer's tracer crash now and then at exit; that alone is run again.
"$here/../retry_tracer_crash.sh" "$xvfb_run" -a -s "-screen 0 1280x1200x24" \
  "$zolvane" --screen 640x960 --frames 40 --ads none --data-dir "$work/data" --screenshot-at "40:$work/window.png"
"$probe" "$work/window.png" 20,20=141d22 320,200=feec9e 200,560=2e9e94 440,560=c14969 430,665=8a63c9 200,705=ec9c5a

# The refuser lets the first few threads be made and refuses every other one; the GL driver makes
# none of its own (LP_NUM_THREADS=0). The game starts all the same, without sound or HTTP, and
# shows its menu's buttons.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
for made in 0 2; do
  "$here/../retry_tracer_crash.sh" "$xvfb_run" -a -s "-screen 0 1280x1200x24" \
    env ZOLVANE_TEST_THREADS_MADE=$made LD_PRELOAD="$refuser" LP_NUM_THREADS=0 \
    "$zolvane" --screen 640x960 --frames 40 --ads none --data-dir "$work/data$made" \
    --screenshot-at "40:$work/threads$made.png" ||
    { echo "game_window_smoke: with $made threads made and no more, the game failed" >&2; exit 1; }
  "$probe" "$work/threads$made.png" 200,560=2e9e94 440,560=c14969 430,665=8a63c9 200,705=ec9c5a
done
echo "game_window_smoke: the window showed the game's menu ($work/window.png), also at the limit of threads"
