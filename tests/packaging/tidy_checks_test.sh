#!/bin/sh
# The tree's own checks, and proof that each of them catches what it is for: a header of a
# higher layer included from a lower one, a write into a document's state from outside the
# document, and a badly formatted file.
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

bash "$root/scripts/check-document.sh" "$root/src" || exit 1
mkdir -p "$scratch/doc/src"
cp -r "$root/src/ui" "$root/src/app" "$root/src/charts" "$scratch/doc/src/"
printf 'void planted(vexa::MainWindow& w) { w.document().portfolio().options[0]->saved = true; }\n' \
  >>"$scratch/doc/src/ui/MainWindow.cpp"
if bash "$root/scripts/check-document.sh" "$scratch/doc/src" >"$scratch/log" 2>&1; then
  echo "a write into the document went unnoticed"; exit 1
fi
grep -q "writes into the document's state" "$scratch/log" || { cat "$scratch/log"; exit 1; }

bash "$root/scripts/check-format.sh" || exit 1
printf 'int  main( ){return 0 ;}\n' >"$scratch/bad.cpp"
cp "$root/.clang-format" "$scratch/"
if clang-format --dry-run --Werror --style=file "$scratch/bad.cpp" >/dev/null 2>&1; then
  echo "a misformatted file went unnoticed"; exit 1
fi
echo "checks ok"
