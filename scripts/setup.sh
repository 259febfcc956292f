#!/usr/bin/env bash
# Installs the Debian packages the build, the application and the tests need.
# Safe to run again: packages already present are left alone, nothing prompts.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins qt6-svg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus-daemon
  libzip-dev desktop-file-utils clang-format clang-tidy dpkg-dev
  clang libclang-rt-dev # libFuzzer and the sanitizers' run-time of scripts/fuzz.sh
  # The package test: lintian, the manual pages (help2man), the AppStream check (appstream)
  # and the typing of files by the installed file types (shared-mime-info, and xdg-mime with
  # File::MimeInfo, which reads a file's content before its name).
  lintian help2man appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
