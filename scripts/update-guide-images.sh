#!/usr/bin/env bash
# Copies the pictures the test suite writes (build/screenshots) into docs/images, where the
# user guide and the README show them. Run the tests first (scripts/test.sh).
#   update-guide-images.sh [SCREENSHOTS [IMAGES]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shots=${1:-${VEXA_BUILD_DIR:-$root/build}/screenshots}
images=${2:-$root/docs/images}
pictures=(delayed-quotes options-chain trade-dialog exercise-chart time-chart exit-chart strategy-maker assets download-window
          data-source preferences replay)
mkdir -p "$images"
for name in "${pictures[@]}"; do
  [ -f "$shots/$name.png" ] || { echo "missing $shots/$name.png: run the tests first" >&2; exit 1; }
  cp "$shots/$name.png" "$images/$name.png"
done
echo "${#pictures[@]} pictures copied into $images"
