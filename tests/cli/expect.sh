#!/bin/sh
# Runs a command and checks both its exit code and its output (stdout and stderr):
#   expect.sh EXIT REGEX COMMAND [ARG...]
# EXIT is the expected exit code, or "fail" for any non-zero one.
want=$1
pattern=$2
shift 2
out=$("$@" 2>&1)
code=$?
printf '%s\n' "$out"
if [ "$want" = fail ]; then
  [ "$code" -ne 0 ] || { echo "expected a failing exit, got 0"; exit 1; }
else
  [ "$code" -eq "$want" ] || { echo "expected exit $want, got $code"; exit 1; }
fi
printf '%s\n' "$out" | grep -Eq -- "$pattern" || { echo "output does not match: $pattern"; exit 1; }
