#!/bin/sh
# Builds the Debian package of the build folder $1, unpacks it into a scratch root and
# checks what a user's machine would receive: the programs (which run), the delivered
# data, the launcher (validated) and the file types.
set -u
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$build"
cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/out/*.deb) || exit 1
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends >"$scratch/depends" || exit 1
cat "$scratch/depends"
grep -q 'libqt6widgets6' "$scratch/depends" || { echo "Depends lacks the Qt widgets library"; exit 1; }
grep -q 'qt6-qpa-plugins' "$scratch/depends" || { echo "Depends lacks the platform plug-ins"; exit 1; }
root="$scratch/root"
dpkg-deb -x "$deb" "$root" || exit 1
for f in usr/bin/vexa usr/bin/vexa-cli \
         usr/share/optionsvexa/strategies.xml usr/share/optionsvexa/AssetList.xml usr/share/optionsvexa/ExpCalendar.xml \
         usr/share/applications/optionsvexa.desktop \
         usr/share/icons/hicolor/scalable/apps/optionsvexa.svg \
         usr/share/mime/packages/optionsvexa.xml; do
  [ -f "$root/$f" ] || { echo "missing from the package: /$f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/optionsvexa.desktop" || exit 1
grep -q '^MimeType=application/x-cboe-quotes;application/x-vexa-portfolio;$' "$root/usr/share/applications/optionsvexa.desktop" \
  || { echo "the launcher does not register the file types"; exit 1; }
for t in application/x-cboe-quotes application/x-vexa-portfolio; do
  grep -q "mime-type type=\"$t\"" "$root/usr/share/mime/packages/optionsvexa.xml" || { echo "no definition of $t"; exit 1; }
done
# The installed command line finds the installed data and works.
"$root/usr/bin/vexa-cli" sample --out "$scratch/q.dat" --now "2026-12-13 10:00" || exit 1
"$root/usr/bin/vexa-cli" search --chain "$scratch/q.dat" --price 56 --expiration 1 --criterion best-average \
  --budget 2000 --now "2026-12-13 10:30" | grep -q "(Best)" || { echo "the installed vexa-cli found no strategy"; exit 1; }
# The installed application starts (first start: its disclaimer) and keeps running.
home="$scratch/home"
mkdir -p "$home"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" QT_QPA_PLATFORM=offscreen \
  timeout 5 "$root/usr/bin/vexa" >"$scratch/vexa.log" 2>&1
code=$?
[ "$code" -eq 124 ] || { echo "the installed application ended at once (exit $code):"; cat "$scratch/vexa.log"; exit 1; }
echo "package ok"
