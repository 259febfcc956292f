#!/usr/bin/env bash
# Sets up, builds everything (warnings as errors) and runs the whole test suite headless;
# then runs clang-tidy over src/ (scripts/tidy.sh), replays the fuzz corpora and fuzzes each
# reader for 30 s (scripts/fuzz.sh), and runs the core tests (model, pricing, portfolio,
# market data, storage, search) built with AddressSanitizer and UBSan in build-sanitize/.
# Arguments go to the suite's ctest and ask for that part of the suite alone, without
# clang-tidy, the fuzzing and the sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXA_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DVEXA_BUILD_TESTS=ON -DVEXA_BUILD_BENCH=ON -DVEXA_WARNINGS_AS_ERRORS=ON
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --timeout 600 "$@")
(($# == 0)) || exit 0

# Each runs to its end, so that one failure does not hide another.
status=0
"$root/scripts/tidy.sh" "$build" || status=1
"$root/scripts/fuzz.sh" 30 || status=1

core=(model_tests pricing_tests portfolio_tests marketdata_tests storage_tests search_tests)
sanitize=${VEXA_SANITIZE_BUILD_DIR:-$root/build-sanitize}
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DVEXA_BUILD_TESTS=ON -DVEXA_BUILD_BENCH=OFF \
  -DVEXA_WARNINGS_AS_ERRORS=ON "${launcher[@]}" >/dev/null
cmake --build "$sanitize" --parallel "$(nproc)" --target "${core[@]}"
labels=$(IFS='|'; echo "${core[*]}")
(cd "$sanitize" && ctest --output-on-failure --timeout 600 -L "^($labels)\$") || status=1
exit $status
