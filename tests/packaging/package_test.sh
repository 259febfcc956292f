#!/bin/sh
# Builds the Debian package of the build folder $1, unpacks it into a scratch root and
# checks what a user's machine would receive: the programs (which run), the delivered
# data, the launcher (validated) and the file types.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$build"
cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends | tee "$scratch/depends"
grep -q 'libqt6widgets6' "$scratch/depends" || { echo "Depends lacks the Qt widgets library"; exit 1; }
grep -q 'qt6-qpa-plugins' "$scratch/depends" || { echo "Depends lacks the platform plug-ins"; exit 1; }
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vexa usr/bin/vexa-cli \
         usr/share/optionsvexa/strategies.xml usr/share/optionsvexa/AssetList.xml usr/share/optionsvexa/ExpCalendar.xml \
         usr/share/applications/optionsvexa.desktop \
         usr/share/icons/hicolor/scalable/apps/optionsvexa.svg \
         usr/share/mime/packages/optionsvexa.xml; do
  [ -f "$root/$f" ] || { echo "missing from the package: /$f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/optionsvexa.desktop"
grep -q '^MimeType=application/x-cboe-quotes;application/x-vexa-portfolio;$' "$root/usr/share/applications/optionsvexa.desktop" \
  || { echo "the launcher does not register the file types"; exit 1; }
for t in application/x-cboe-quotes application/x-vexa-portfolio; do
  grep -q "mime-type type=\"$t\"" "$root/usr/share/mime/packages/optionsvexa.xml" || { echo "no definition of $t"; exit 1; }
done
# The installed command line finds the installed data and works.
"$root/usr/bin/vexa-cli" sample --out "$scratch/q.dat" --now "2026-12-13 10:00"
"$root/usr/bin/vexa-cli" search --chain "$scratch/q.dat" --price 56 --expiration 1 --criterion best-average \
  --budget 2000 --now "2026-12-13 10:30" | grep -q "(Best)" || { echo "the installed vexa-cli found no strategy"; exit 1; }
echo "package ok"
