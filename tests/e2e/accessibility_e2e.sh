#!/usr/bin/env bash
# Runs the program in a real window (Xvfb with openbox) with the accessibility bus (AT-SPI)
# of a session bus of its own, and reads through it what a screen reader announces for each
# control of the dialog (accessible_names.py). Run inside dbus-run-session.
#
# usage: accessibility_e2e.sh PROGRAM SHOT_DIR
set -euo pipefail

program=$(realpath "$1")
mkdir -p "$2"
shots=$(realpath "$2")
readonly WAIT=15

FAILURE_SHOT="$shots/accessibility-failure.png"
source "$(dirname "$0")/../support/x_session.sh"

start_x_session
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)

start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program"

/usr/bin/python3 "$(dirname "$0")/accessible_names.py" "$WAIT" || fail "names read through AT-SPI"
echo "PASS"
