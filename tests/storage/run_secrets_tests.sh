#!/bin/sh
# Runs the credential-store tests in one of two worlds:
#   running  a real keyring (gnome-keyring-daemon, unlocked with a test password) inside
#            a private D-Bus session;
#   none     no session bus, hence no secret service at all.
# HOME, the XDG folders and TMPDIR point into a fresh scratch folder, removed afterwards,
# so the tests may search the home folder for the password they store.
# Usage: run_secrets_tests.sh running|none PROGRAM [ARGS...]
set -eu
mode=$1
program=$2
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
export HOME="$scratch/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS 2>/dev/null || true
export VEXA_SECRET_SERVICE="$mode"

case $mode in
running)
    for tool in dbus-run-session gnome-keyring-daemon; do
        command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
    done
    # The daemon reads the keyring's password on standard input and returns once it
    # serves the session; it ends with the session's bus.
    status=0
    dbus-run-session -- sh -c '
        printf %s "vexa-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        "$@"' sh "$program" "$@" || status=$?
    exit "$status"
    ;;
none)
    status=0
    "$program" "$@" || status=$?
    exit "$status"
    ;;
*)
    echo "usage: $0 running|none PROGRAM [ARGS...]" >&2
    exit 2
    ;;
esac
