#!/usr/bin/env bash
# Sets up, builds, writes a fresh sample quote file dated now and opens it in the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXA_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF
# The sample stands where the application looks for "QuoteData.dat": its own folder.
sample="$build/src/app/QuoteData.dat"
"$build/src/cli/vexa-cli" sample --out "$sample"
exec "$build/src/app/vexa" "$sample" "$@"
