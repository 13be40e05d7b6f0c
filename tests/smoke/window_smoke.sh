#!/usr/bin/env bash
# Runs the demo in a real window on a virtual X server and checks the screenshot it takes of
# what the window shows.
#   window_smoke.sh XVFB_RUN DEMO OUTPUT.png
set -euo pipefail
xvfb_run=$1 demo=$2 output=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -f "$output"
# The window path, not the offscreen driver that the other tests use.
unset SDL_VIDEODRIVER
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$xvfb_run" -a -s "-screen 0 800x800x24" "$demo" --frames 20 --screenshot "$output"
if [ ! -s "$output" ] || [ "$(head -c 8 "$output" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "window_smoke: no PNG screenshot at $output" >&2
  exit 1
fi
echo "window_smoke: screenshot at $output"
