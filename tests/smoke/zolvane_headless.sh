#!/usr/bin/env bash
# Runs the game's program headless as a user or a replay would: the same command twice gives
# identical files, the saved record outlives the process, a script starts a run, and bad
# arguments are refused with status 2.
#   zolvane_headless.sh ZOLVANE WORKDIR
set -euo pipefail
zolvane=$1 work=$2
rm -rf "$work"
mkdir -p "$work/a" "$work/b" "$work/data"
fail() { echo "zolvane_headless: $*" >&2; exit 1; }

# Determinism: a fresh record each time, a fixed seed and frame step.
for run in a b; do
  (cd "$work/$run" && "$zolvane" --headless --frames 120 --screenshot-at 120:out.png --summary out.json 2>/dev/null)
done
cmp "$work/a/out.png" "$work/b/out.png" || fail "two runs drew different pictures"
cmp "$work/a/out.json" "$work/b/out.json" || fail "two runs wrote different summaries"
grep -q '"launches": 1' "$work/a/out.json" || fail "the first start does not count one launch"

# The record of one data folder across two processes.
"$zolvane" --headless --frames 5 --data-dir "$work/data" --summary "$work/first.json" 2>/dev/null
"$zolvane" --headless --frames 5 --data-dir "$work/data" --summary "$work/second.json" 2>/dev/null
grep -q '"launches": 2' "$work/second.json" || fail "the second process did not find the first one's record"

# A tap on the menu's classic label (centred at 160, 100) starts a classic run; the first run
# start without a rating prompt shows an interstitial.
printf 'frame 3 tap 160 100\n' > "$work/start.txt"
"$zolvane" --headless --frames 10 --script "$work/start.txt" --summary "$work/run.json" 2>/dev/null
grep -q '"mode": 1' "$work/run.json" || fail "the scripted tap did not start a run"
grep -q '"showAdmobBig"' "$work/run.json" || fail "the first run start showed no interstitial"
# Headless, no network: each interstitial fails in turn, down to AdMob's.
grep -q '"AdMob.loadInterstitial ' "$work/run.json" || fail "the interstitials did not fail over to AdMob"

# Bad arguments: named, status 2; --help: status 0.
set +e
"$zolvane" --frames 0 2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 2 ] || fail "a bad argument gave status $status, not 2"
grep -q -- '--frames' "$work/err.txt" || fail "the message does not name the bad argument"
# An output path that cannot be written is refused before the run, with one line naming it.
set +e
"$zolvane" --headless --frames 5 --summary "$work/no-such-folder/out.json" 2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 2 ] || fail "an unwritable summary path gave status $status, not 2"
[ "$(grep -c 'no-such-folder' "$work/err.txt")" -eq 1 ] || fail "the message does not name the unwritable path once"
"$zolvane" --help >/dev/null || fail "--help failed"
echo "zolvane_headless: passed"
