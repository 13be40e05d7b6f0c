#!/usr/bin/env bash
# Runs the demo in a real window on a virtual X server and checks the screenshot it takes of
# what the window shows: the statistics display's black box, the background at three heights,
# a tile of the path and a button (none of them moves).
#   window_smoke.sh XVFB_RUN DEMO PROBE OUTPUT.png
set -euo pipefail
xvfb_run=$1 demo=$2 probe=$3 output=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -f "$output"
# The window path, not the offscreen driver that the other tests use.
unset SDL_VIDEODRIVER
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# LeakSanitizer's tracer crashing at exit alone is run again.
"$here/../retry_tracer_crash.sh" "$xvfb_run" -a -s "-screen 0 800x800x24" "$demo" --frames 20 --screenshot "$output"
"$probe" "$output" 47,21=000000 400,40=8dc9e7 10,300=d9dacd 30,620=286398 130,422=e0c596 96,540=e5708f
echo "window_smoke: the window showed the demo ($output)"
