#!/bin/sh
# The user guide's pictures come from a test run: the tests that take them run, and the
# guide's script collects every picture the guide shows.
set -eu
app_tests=$1
script=$2
shots=$3
guide=$4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$app_tests" --gtest_filter='DocumentWindow.ScreenshotsOfEveryPage:TradeDialogTest.BuyingACall*:StrategyMaker.Screenshot*:FindQuote.Failures*:AppFixture.LoadFromDiskMergesIntoTheFrontWindow:Preferences.Screenshot:DelayedQuotes.ADownloadedChain*:ReplayWindowTest.ReplaysTheSelectedPositions*' >"$out/log" 2>&1 \
  || { cat "$out/log"; exit 1; }
bash "$script" "$shots" "$out/images"
# Every picture the guide names is there and is a PNG.
for name in $(grep -o 'images/[a-z-]*\.png' "$guide" | sort -u); do
  head -c 8 "$out/$name" | od -An -c | grep -q 'P   N   G' || { echo "not a picture: $name"; exit 1; }
done
echo "guide pictures ok"
