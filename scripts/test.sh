#!/usr/bin/env bash
# Sets up, builds everything (warnings as errors) and runs the whole test suite headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXA_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DVEXA_BUILD_TESTS=ON -DVEXA_BUILD_BENCH=ON -DVEXA_WARNINGS_AS_ERRORS=ON
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 600 "$@"
