#!/usr/bin/env bash
# Runs one test command; ctest starts every test suite through it.
#
# LeakSanitizer checks for leaks when the process exits, stopping its threads from a tracer
# thread; that tracer has been seen to crash after every test had passed, now and then twice in
# a row: the output then holds "Tracer caught signal" and "LeakSanitizer has encountered a fatal
# error". The cause known (a stale dynamic TLS entry, which test.sh's ASAN_OPTIONS no longer
# follows) is gone; should the tracer still crash, exactly that failure is run again, up to three
# times. Any other result, a failed test or a leak included, is the result.
#   retry_tracer_crash.sh COMMAND [ARGUMENT...]
output=$(mktemp)
trap 'rm -f "$output"' EXIT
# The tracer also runs at the exit of a run whose test failed; that run is never repeated.
tracer_crashed() {
  grep -q "Tracer caught signal" "$output" && grep -q "LeakSanitizer has encountered a fatal error" "$output" &&
    ! grep -q "^\[  FAILED  \]" "$output"
}
"$@" >"$output" 2>&1
code=$?
cat "$output"
for _ in 1 2 3; do
  if [ "$code" -eq 0 ] || ! tracer_crashed; then exit "$code"; fi
  echo "retry_tracer_crash.sh: LeakSanitizer's tracer crashed (above); running once more"
  "$@" >"$output" 2>&1
  code=$?
  cat "$output"
done
exit "$code"
