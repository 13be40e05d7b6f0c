#!/usr/bin/env bash
# Starts the game in a real window on a virtual X server, as ./run.sh does, on a fresh data
# folder, and checks the screenshot of what the window shows after the launch image: the
# background, the classic mode's title and the four menu buttons' faces (none of them moves).
#   game_window_smoke.sh XVFB_RUN ZOLVANE PROBE WORKDIR
set -euo pipefail
xvfb_run=$1 zolvane=$2 probe=$3 work=$4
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
echo "game_window_smoke: the window showed the game's menu ($work/window.png)"
