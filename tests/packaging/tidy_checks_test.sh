#!/bin/sh
# The tree's own checks, and proof that each of them catches what it is for: a header of a
# higher layer included from a lower one, and a badly formatted file.
set -u
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bash "$root/scripts/check-layers.sh" "$root/src" || exit 1
mkdir -p "$scratch/src"
cp -r "$root/src/model" "$root/src/ui" "$scratch/src/"
printf '#include "ui/MainWindow.h"\n' >>"$scratch/src/model/Text.h"
if bash "$root/scripts/check-layers.sh" "$scratch/src" >"$scratch/log" 2>&1; then
  echo "a wrong include went unnoticed"; exit 1
fi
grep -q 'model may not include ui' "$scratch/log" || { cat "$scratch/log"; exit 1; }

bash "$root/scripts/check-format.sh" || exit 1
printf 'int  main( ){return 0 ;}\n' >"$scratch/bad.cpp"
cp "$root/.clang-format" "$scratch/"
if clang-format --dry-run --Werror --style=file "$scratch/bad.cpp" >/dev/null 2>&1; then
  echo "a misformatted file went unnoticed"; exit 1
fi
echo "checks ok"
