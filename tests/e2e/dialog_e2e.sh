#!/usr/bin/env bash
# Runs the program in a real window (Xvfb with openbox) and uses it with the keyboard as a user
# would: chooses a product and two components, types a directory, saves to a new file (the file
# dialog centred over the dialog), saves again to the same name and agrees to overwrite it,
# has a directory rejected, opens and closes help with F1 and with Enter on "Help", and leaves
# with Enter on "Exit". Checks the file's bytes against the expected response file and the
# exit code, and leaves screenshots in SHOT_DIR.
#
# usage: dialog_e2e.sh PROGRAM EXPECTED_RSP SHOT_DIR [SHOT_PREFIX]
set -euo pipefail

program=$(realpath "$1")
expected=$(realpath "$2")
mkdir -p "$3"
shots=$(realpath "$3")
prefix=${4:-}
readonly TITLE='^ORV KX7 Create Installation Response File$'
readonly CAPTION='^KX7 Create Installation Response File$'
readonly WAIT=15

FAILURE_SHOT="$shots/${prefix}failure.png"
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/windows.sh"

type_text() { xdotool type --delay 40 -- "$1"; }
same_bytes() { cmp -s "$1" "$2"; }

mkdir -p "$shots" "$work/out"
start_x_session

# Options that Qt would act on are passed too: none of them may reach it.
start_program "$program" -platform offscreen -style nonexistent --help

dialog=""
dialog=$(await_window "$TITLE")
echo "dialog window $dialog"
wait_for "the dialog's frame to lie on the screen" frame_on_screen "$dialog"

# "++HubProd++" and a component of it, then back to "++ConsoleProd++", which drops that
# selection; then both of its components. The product list has the focus at first.
key Down Down Down Tab space
key shift+Tab Up Up Up Tab space Down space
# The installation directory, the backup option, and "Save..." by the space bar.
key Tab ctrl+a
type_text 'D:\APPS\KX7'
key Tab Tab space
sleep 0.5
import -window root "$shots/${prefix}dialog.png"
# The dialog dragged to the middle of the screen, where the file dialog can be centred over it.
xdotool windowmove "$dialog" 300 250
key Tab space

out="$work/out/console.rsp"
file_dialog=$(await_window "$TITLE")
wait_for "the file dialog centred over the dialog" centred_over "$file_dialog" "$dialog" 2
import -window root "$shots/${prefix}file-dialog.png"
type_text "$out"
key Return
wait_for "the file dialog to close" no_window_titled "$TITLE"
sed -e 's/^\(FILE *= \)C:\\PENTAK\r$/\1D:\\APPS\\KX7\r/' \
    -e 's/^\(SAVEBACKUP *= \)NO\r$/\1YES\r/' "$expected" >"$work/first.rsp"
wait_for "the first response file" same_bytes "$out" "$work/first.rsp"
echo "first save written"

# Back from "Save..." to the backup option and the directory; Enter in the field saves.
key shift+Tab space shift+Tab shift+Tab ctrl+a
type_text 'C:\PENTAK'
key Return
await_window "$TITLE" >/dev/null
type_text "$out"
key Return
await_window "$CAPTION" >/dev/null
import -window root "$shots/${prefix}overwrite-question.png"
key Return
wait_for "the question to close" no_window_titled "$CAPTION"
wait_for "the overwritten response file" same_bytes "$out" "$expected"
echo "second save overwrote the file"

# A directory on drive A is rejected; the focus goes back to the field.
key ctrl+a
type_text 'A:\PENTAK'
key Return
await_window "$CAPTION" >/dev/null
import -window root "$shots/${prefix}bad-directory.png"
key Return
wait_for "the message to close" no_window_titled "$CAPTION"
no_window_titled "$TITLE" || fail "a file dialog opened for a rejected directory"
same_bytes "$out" "$expected" || fail "the rejected save changed the file"
echo "directory rejected"

# Help opens beside the dialog and closes again while the dialog runs.
key F1
await_window "$TITLE" >/dev/null
sleep 0.5
import -window root "$shots/${prefix}help.png"
key Escape
wait_for "the help window to close" no_window_titled "$TITLE"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
echo "help shown"

# From the field to "Save...", the arrow keys to "Help" and Enter, which shows help; then
# back to "Exit" and Enter, which ends the program.
key Tab Tab Tab Right Right Return
await_window "$TITLE" >/dev/null
key Escape
wait_for "the help window to close" no_window_titled "$TITLE"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
echo "help shown from its button"
key Left Return
await_exit "after Exit"
same_bytes "$out" "$expected" || fail "the response file changed at Exit"
echo "PASS"
