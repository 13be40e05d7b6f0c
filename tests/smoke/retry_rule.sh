#!/usr/bin/env bash
# What retry_tracer_crash.sh runs again: only a crash of LeakSanitizer's tracer, never a failed
# test or a leak. Each case is a stand-in command that fails in its own way; the case names the
# expected exit code and number of runs.
#   retry_rule.sh RETRY_SCRIPT SCRATCH_FOLDER
set -uo pipefail
retry=$1 scratch=$2
mkdir -p "$scratch"
failures=0
tracer='echo "Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0"; echo "==7==LeakSanitizer has encountered a fatal error."; exit 1'
# A stand-in command does FIRST for its first CRASHES runs (1 unless given), LATER after.
check() {
  local name=$1 code=$2 runs=$3 first=$4 later=$5 crashes=${6:-1}
  local count=$scratch/$name.runs
  rm -f "$count"
  "$retry" bash -c "echo run >> '$count'; if [ \$(wc -l < '$count') -le $crashes ]; then $first; else $later; fi" >/dev/null
  local actual=$?
  local ran; ran=$(wc -l < "$count")
  if [ "$actual" -ne "$code" ] || [ "$ran" -ne "$runs" ]; then
    echo "$name: exit $actual after $ran runs, expected exit $code after $runs"
    failures=$((failures + 1))
  fi
}
check passing 0 1 'exit 0' 'exit 0'
check tracer_crash_once 0 2 "$tracer" 'exit 0'
check tracer_crash_three_times 0 4 "$tracer" 'exit 0' 3
check tracer_crash_for_good 1 4 "$tracer" "$tracer"
check tracer_crash_then_failed_test 1 2 "$tracer" 'echo "[  FAILED  ] Suite.Case"; exit 1'
check failed_test_then_tracer_crash 1 1 "echo '[  FAILED  ] Suite.Case'; $tracer" 'exit 0'
check failed_test 1 1 'echo "[  FAILED  ] Suite.Case"; exit 1' 'exit 0'
check leak 1 1 'echo "==7==ERROR: LeakSanitizer: detected memory leaks"; exit 1' 'exit 0'
check crash_message_but_passed 0 1 'echo "Tracer caught signal 11"; exit 0' 'exit 1'
exit $((failures > 0))
