#!/usr/bin/env bash
# Runs one test command; ctest starts every test case through it.
#
# LeakSanitizer checks for leaks when the process exits, stopping its threads from a tracer
# thread; under heavy parallel load that tracer has been seen to crash after every test had
# passed: the output then holds "Tracer caught signal" and "LeakSanitizer has encountered a
# fatal error". Exactly that failure is run once more. Any other result, a failed test or a
# leak included, is the result.
#   retry_tracer_crash.sh COMMAND [ARGUMENT...]
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" >"$output" 2>&1
code=$?
cat "$output"
if [ "$code" -ne 0 ] && grep -q "Tracer caught signal" "$output" &&
   grep -q "LeakSanitizer has encountered a fatal error" "$output"; then
  echo "retry_tracer_crash.sh: LeakSanitizer's tracer crashed (above); running once more"
  "$@"
  exit $?
fi
exit "$code"
