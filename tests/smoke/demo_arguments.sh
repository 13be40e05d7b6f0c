#!/usr/bin/env bash
# The demo's answers to its arguments: each case is the exit code and a text its output holds.
#   demo_arguments.sh DEMO SCRATCH_FOLDER
set -uo pipefail
demo=$1 scratch=$2
mkdir -p "$scratch"
failures=0
check() {
  local code=$1 text=$2
  shift 2
  local output
  output=$("$demo" "$@" 2>&1)
  local actual=$?
  if [ "$actual" -ne "$code" ] || [[ "$output" != *"$text"* ]]; then
    echo "demo $*: exit $actual (expected $code), output:"
    echo "$output"
    failures=$((failures + 1))
  fi
}
check 0 "usage: zolvane-demo" --help
check 2 'unknown argument "--fps"' --fps 30
check 2 "--frames needs a value" --frames
check 2 '--frames takes a whole number from 1 to 1000000, not "0"' --frames 0
check 2 '--frames takes a whole number from 1 to 1000000, not "12x"' --frames 12x
check 1 "cannot write the screenshot to $scratch/missing/shot.png" --headless --screenshot "$scratch/missing/shot.png"
check 1 "cannot write the screenshot to $scratch: it is a folder" --headless --screenshot "$scratch"
# A refused run leaves nothing behind, an accepted one its picture.
[ ! -e "$scratch/missing" ] || { echo "a refused run made $scratch/missing"; failures=$((failures + 1)); }
check 0 "" --headless --frames 2 --screenshot "$scratch/shot.png"
[ -s "$scratch/shot.png" ] || { echo "no screenshot at $scratch/shot.png"; failures=$((failures + 1)); }
exit $((failures > 0))
