#!/bin/sh
# Builds the Debian package of the build folder $1, unpacks it into a scratch root and
# checks what a user's machine would receive: the programs (which run), the delivered
# data, the launcher (validated), the file types (which type files by their content),
# the AppStream entry, the manual pages and the documentation, and what lintian says.
# Exits 77 (skipped) when a tool it needs is missing; scripts/setup.sh installs them all.
set -u
build=$1
for tool in cpack dpkg-deb desktop-file-validate lintian appstreamcli update-mime-database xdg-mime mimetype \
            gio man; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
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
         usr/share/mime/packages/optionsvexa.xml \
         usr/share/metainfo/io.github.optionsvexa.OptionsVexa.metainfo.xml \
         usr/share/man/man1/vexa.1.gz usr/share/man/man1/vexa-cli.1.gz \
         usr/share/doc/optionsvexa/copyright usr/share/doc/optionsvexa/changelog.gz \
         usr/share/doc/optionsvexa/USER-GUIDE.md usr/share/doc/optionsvexa/images/exercise-chart.png; do
  [ -f "$root/$f" ] || { echo "missing from the package: /$f"; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/optionsvexa.desktop" || exit 1
grep -q '^MimeType=application/x-cboe-quotes;application/x-vexa-portfolio;application/x-cboe-delayed-quotes;$' \
  "$root/usr/share/applications/optionsvexa.desktop" || { echo "the launcher does not register the file types"; exit 1; }
grep -q '^StartupWMClass=vexa$' "$root/usr/share/applications/optionsvexa.desktop" \
  || { echo "the launcher does not name the windows' class"; exit 1; }
for t in application/x-cboe-quotes application/x-vexa-portfolio application/x-cboe-delayed-quotes; do
  grep -q "mime-type type=\"$t\"" "$root/usr/share/mime/packages/optionsvexa.xml" || { echo "no definition of $t"; exit 1; }
done
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.optionsvexa.OptionsVexa.metainfo.xml" \
  || { echo "the AppStream entry is not valid"; exit 1; }
# What the package holds and what it takes on the disk: the programs stripped, about 2 MB each.
size=$(dpkg-deb --field "$deb" Installed-Size) || exit 1
echo "installed size: $size KB"
[ "$size" -lt 5000 ] || { echo "the package installs $size KB, more than 5000 KB"; exit 1; }
# lintian: no error; a warning only where README's "Package" section explains it.
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1
cat "$scratch/lintian.log"
if grep -q '^E: ' "$scratch/lintian.log"; then echo "lintian reports errors"; exit 1; fi
readme="$(dirname "$0")/../../README.md"
for tag in $(sed -n 's/^W: [^ ]* \([^ ]*\).*/\1/p' "$scratch/lintian.log" | sort -u); do
  grep -q -- "$tag" "$readme" || { echo "lintian warns $tag, which README does not explain"; exit 1; }
done
grep -q 'copyright-format/1.0/' "$root/usr/share/doc/optionsvexa/copyright" \
  || { echo "the copyright file is not in the machine-readable format"; exit 1; }
# The manual pages render; vexa-cli's is made from its own help, so it lists every command.
for page in vexa vexa-cli; do
  MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" >"$scratch/$page.txt" 2>"$scratch/man.log" \
    || { echo "the manual page of $page does not render:"; cat "$scratch/man.log"; exit 1; }
  grep -q "^NAME" "$scratch/$page.txt" || { echo "the manual page of $page has no NAME"; exit 1; }
done
for command in sample chain portfolio search fetch; do
  grep -Eq "^ +$command( |\$)" "$scratch/vexa-cli.txt" || { echo "the manual page of vexa-cli lacks $command"; exit 1; }
done
# The installed command line names the package's version, and finds the installed data and works.
version=$(dpkg-deb --field "$deb" Version) || exit 1
[ "$("$root/usr/bin/vexa-cli" --version)" = "vexa-cli (Options Vexa) $version" ] \
  || { echo "vexa-cli --version does not name the package's version $version"; exit 1; }
"$root/usr/bin/vexa-cli" sample --out "$scratch/q.dat" --now "2026-12-13 10:00" || exit 1
# The file types, alone in a scratch MIME database with the common ones: files are typed by
# their content whatever their names, and a ".dat" of someone else's is not a quote file.
# xdg-mime on a desktop it does not know asks File::MimeInfo, which reads a file's content
# before its name; GIO (GNOME) takes a file's extension when only one type claims it.
mime="$scratch/xdg"
mkdir -p "$mime/mime/packages" "$scratch/files"
cp "$root/usr/share/mime/packages/optionsvexa.xml" /usr/share/mime/packages/freedesktop.org.xml "$mime/mime/packages/"
update-mime-database "$mime/mime" >/dev/null 2>&1 || { echo "update-mime-database refused the file types"; exit 1; }
cp "$scratch/q.dat" "$scratch/files/spx-today.dat"
head -c 4096 /dev/urandom >"$scratch/files/random.dat"
printf '%s\n' "<?xml version='1.0' encoding='UTF-8'?>" \
  "<!DOCTYPE portfolio SYSTEM 'http://www.optionsvexa.example/vexa/DTDs/portfolio10.dtd'>" \
  "<portfolio>" "</portfolio>" >"$scratch/files/my positions.xml"
cp "$scratch/files/my positions.xml" "$scratch/files/my positions"
printf '<?xml version="1.0"?>\n<notes/>\n' >"$scratch/files/notes.xml"
printf '{"timestamp": "2026-12-13 10:00:00", "data": {"symbol": "XYZ", "options": []}}\n' >"$scratch/files/XYZ_2026-12-13_1000"
type_of() { # tool file
  if [ "$1" = gio ]; then
    XDG_DATA_HOME="$mime" XDG_DATA_DIRS="$mime" gio info -a standard::content-type "$2" | sed -n 's/^ *standard::content-type: //p'
  else
    env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
      -u DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME="$mime" XDG_DATA_DIRS="$mime" xdg-mime query filetype "$2"
  fi
}
expect_type() { # tool file type
  got=$(type_of "$1" "$scratch/files/$2")
  [ "$got" = "$3" ] || { echo "$1 types \"$2\" as \"$got\", not $3"; exit 1; }
}
for tool in xdg-mime gio; do
  expect_type $tool spx-today.dat application/x-cboe-quotes
  expect_type $tool "my positions" application/x-vexa-portfolio
  expect_type $tool notes.xml application/xml
  expect_type $tool XYZ_2026-12-13_1000 application/x-cboe-delayed-quotes
  got=$(type_of $tool "$scratch/files/random.dat")
  [ "$got" != application/x-cboe-quotes ] || { echo "$tool types random bytes in a .dat as quotes"; exit 1; }
done
expect_type xdg-mime "my positions.xml" application/x-vexa-portfolio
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
