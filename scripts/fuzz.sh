#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, ASan and UBSan) into build-fuzz/ (or
# $VEXA_FUZZ_BUILD_DIR), then for each target replays its committed corpus
# (fuzz/corpus/<target>/) and fuzzes it for SECONDS on a copy of that corpus. Prints the
# executions per target; exits non-zero when any input crashes a target, naming the file
# that reproduces it (run the target on that file to see the report again).
#   scripts/fuzz.sh SECONDS [TARGET...]
set -euo pipefail
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXA_FUZZ_BUILD_DIR:-$root/build-fuzz}
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVEXA_FUZZ=ON -DVEXA_WARNINGS_AS_ERRORS=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
findings=$build/fuzz-findings # inputs that crashed a target stay here
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work # the targets' scratch folders

failed=()
summary=$(printf '%-18s %8s %12s %8s  %s' target replayed executions 'per s' result)
for t in "${targets[@]}"; do
  exe=$build/fuzz/fuzz_$t
  seeds=$root/fuzz/corpus/$t
  [ -x "$exe" ] && [ -d "$seeds" ] || { echo "no fuzz target or corpus named $t" >&2; exit 2; }
  mkdir -p "$work/$t/corpus" "$work/$t/run"
  cp "$seeds"/* "$work/$t/corpus/"
  mapfile -t inputs < <(find "$seeds" -type f | sort)
  result=ok executions=- rate=-
  # Replay: each committed input once, crash findings of earlier runs included.
  if ! (cd "$work/$t/run" && "$exe" -rss_limit_mb=2048 "${inputs[@]}") >"$work/$t.replay.log" 2>&1; then
    input=$(grep -o 'Running: .*' "$work/$t.replay.log" | tail -1 | cut -d' ' -f2-)
    tail -n 40 "$work/$t.replay.log" >&2
    echo "$t crashes on its committed input: $input" >&2
    echo "reproduce: $exe $input" >&2
    result="crash (replay)"
  else
    # Fuzzing: new inputs go to the copy, crashing ones to the findings folder.
    if ! (cd "$work/$t/run" && "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/$t-" "$work/$t/corpus") >"$work/$t.log" 2>&1; then
      input=$(grep -o 'Test unit written to .*' "$work/$t.log" | tail -1 | cut -d' ' -f5-)
      tail -n 60 "$work/$t.log" >&2
      echo "$t crashed; the input that reproduces it: ${input:-(none written)}" >&2
      echo "reproduce: $exe ${input}" >&2
      result=crash
    fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t.log" | tail -1)
  fi
  [ "$result" = ok ] || failed+=("$t")
  line=$(printf '%-18s %8s %12s %8s  %s' "$t" "${#inputs[@]}" "${executions:--}" "${rate:--}" "$result")
  echo "$line"
  summary+=$'\n'$line
done
echo
echo "fuzzing, $seconds s per target:"
echo "$summary"
if ((${#failed[@]})); then
  echo "crashed: ${failed[*]} (inputs in $findings)" >&2
  exit 1
fi
