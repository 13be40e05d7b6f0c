#!/usr/bin/env bash
# Runs the game's program headless as a user or a replay would: the same command twice gives
# identical files, the saved record outlives the process, a script starts a run, records that
# are no files are set aside, bad arguments are refused with status 2, and a system at its limit of
# threads still starts and plays.
#   zolvane_headless.sh ZOLVANE THREAD_REFUSER WORKDIR
set -euo pipefail
zolvane=$1 refuser=$2 work=$3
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

# Records that are no regular files: the game starts from the defaults, with one line for each.
# A pipe used to hang the start before the first frame and a device to be read without end; the
# guard kills such a run, which then fails here.
guarded() { timeout -s KILL 120 "$@"; }
mkdir -p "$work/odd" "$work/folder/data.json"
mkfifo "$work/odd/data.json"
ln -s /dev/zero "$work/odd/ANALYTICS_SDK.json"
set +e
guarded "$zolvane" --headless --frames 5 --data-dir "$work/odd" --summary "$work/odd.json" 2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 0 ] || fail "a pipe and a device as records gave status $status"
for name in data ANALYTICS_SDK; do
  [ "$(grep -c "^SharedObject \"$name\": .* is damaged (not a regular file); moved to " "$work/err.txt")" -eq 1 ] ||
    fail "no one line for the record $name that is no regular file"
done
grep -q '"launches": 1' "$work/odd.json" || fail "the game did not start from the defaults"
set +e
guarded "$zolvane" --headless --frames 5 --data-dir "$work/folder" 2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 0 ] || fail "a folder as the record gave status $status"
[ "$(grep -c 'is damaged (a folder); it is left where it is' "$work/err.txt")" -eq 1 ] ||
  fail "no one line for the folder in place of the record"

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
# A pipe as the configuration: refused at once, not waited on.
mkfifo "$work/config.json"
set +e
guarded "$zolvane" --headless --config "$work/config.json" 2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 2 ] || fail "a pipe as --config gave status $status, not 2"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "a pipe as --config was not refused in one line"
# A screen the GPU layer cannot hold.
set +e
guarded "$zolvane" --headless --screen 16384x1 2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 2 ] || fail "--screen 16384x1 gave status $status, not 2"
grep -q -- '--screen' "$work/err.txt" || fail "the message does not name --screen"
# Without the HTTP library (a file that is no library in its place): the configured server
# addresses are still taken, a tap on the menu's more-games button (118, 455) still hands its web
# link on, and one line says why no transfer can start.
mkdir -p "$work/nohttp"
echo "not a library" >"$work/nohttp/libcurl.so.4"
echo '{"settings_server": "http://127.0.0.1:9/"}' >"$work/nohttp/config.json"
printf 'frame 3 tap 118 455\n' >"$work/nohttp/more.txt"
set +e
LD_LIBRARY_PATH="$work/nohttp" ZOLVANE_PROMO_SERVER=https://127.0.0.1:9 guarded "$zolvane" --headless --frames 10 \
  --config "$work/nohttp/config.json" --script "$work/nohttp/more.txt" --summary "$work/nohttp/out.json" \
  2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 0 ] || fail "without the HTTP library a valid address gave status $status"
[ "$(grep -c '^HTTP is not available: .*libcurl' "$work/err.txt")" -eq 1 ] ||
  fail "without the HTTP library no one line says so"
grep -q '"https://apps.example/' "$work/nohttp/out.json" || fail "without the HTTP library no web link was handed on"
# Refused values from outside are shown escaped, on one line.
set +e
ZOLVANE_SETTINGS_SERVER=$'http://127.0.0.1:9/s\r\nX-Injected: 1\e[2J' "$zolvane" --headless 2>"$work/err.txt"; status=$?
set -e
[ "$status" -eq 2 ] || fail "a settings server with a line break gave status $status, not 2"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] && grep -qF 'not "http://127.0.0.1:9/s\r\nX-Injected: 1\x1b[2J"' "$work/err.txt" ||
  fail "a refused value was not shown escaped on one line"
# At the system's limit of threads (the refuser lets the first few be made, then refuses every
# other one), the game starts and plays a run: the transport says once that HTTP is not
# available and why, and the failed fetch's line carries that reason.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
for made in 0 1 2 3 4; do
  set +e
  ZOLVANE_TEST_THREADS_MADE=$made LD_PRELOAD="$refuser" guarded "$zolvane" --headless --frames 10 \
    --script "$work/start.txt" --summary "$work/threads$made.json" 2>"$work/err.txt"; status=$?
  set -e
  [ "$status" -eq 0 ] || fail "with $made threads made and no more, the game ended with status $status"
  grep -q '"mode": 1' "$work/threads$made.json" || fail "with $made threads made and no more, no run started"
  unavailable=$(grep -c '^HTTP is not available: ' "$work/err.txt" || true)
  [ "$unavailable" -le 1 ] || fail "with $made threads made and no more, HTTP was said to be unavailable $unavailable times"
  if [ "$made" -eq 0 ]; then
    reason='HTTP is not available: no thread for transfers can be made: Resource temporarily unavailable'
    [ "$unavailable" -eq 1 ] && grep -qx "$reason" "$work/err.txt" || fail "without threads no one line says why HTTP is not available"
    grep -q "^something wrong on server: .*($reason)\$" "$work/err.txt" || fail "without threads the failed fetch does not say why"
  fi
done
"$zolvane" --help >/dev/null || fail "--help failed"
echo "zolvane_headless: passed"
