#!/usr/bin/env bash
# Sets up, builds, writes a fresh sample quote file dated now and opens it in the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXA_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" -DVEXA_BUILD_TESTS=OFF -DVEXA_BUILD_BENCH=OFF
# The sample stands where the application looks for "QuoteData.dat": its own folder.
sample="$build/src/app/QuoteData.dat"
# Its underlying's name says that the prices are generated.
"$build/src/cli/vexa-cli" sample --out "$sample" --underlying "XYZ SAMPLE DATA (XYZ)"
# A day of end-of-day data beside it, to drop on the Assets page or choose with
# Data ▸ Load CBOE Data from Disk ▸ "Brindle data folder".
"$build/src/cli/vexa-cli" sample --eod-day "$build/sample-data" >/dev/null
exec "$build/src/app/vexa" "$sample" "$@"
