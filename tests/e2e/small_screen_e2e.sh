#!/usr/bin/env bash
# Runs the program in a real window on a 640x480 screen (Xvfb with openbox), at the font size
# given in the environment (QT_FONT_DPI), and uses it with the keyboard: the dialog's frame
# lies on the screen; Enter saves, and the file dialog is centred over the dialog as far as the
# screen allows; a name of more than a thousand characters in a missing folder brings message
# 513 with the whole name in a box that lies on the screen, its text scrolled by Page Down and
# Page Up; Enter on "Exit" ends the program with exit code 0. Leaves screenshots in SHOT_DIR.
#
# usage: small_screen_e2e.sh PROGRAM SHOT_DIR [SHOT_PREFIX]
set -euo pipefail

program=$(realpath "$1")
mkdir -p "$2"
shots=$(realpath "$2")
prefix=${3:-}
readonly TITLE='^ORV KX7 Create Installation Response File$'
readonly CAPTION='^KX7 Create Installation Response File$'
readonly WAIT=20

FAILURE_SHOT="$shots/${prefix}failure.png"
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/windows.sh"

start_x_session 640x480

start_program "$program"

dialog=""
dialog=$(await_window "$TITLE")
wait_for "the dialog's frame to lie on the screen" frame_on_screen "$dialog"
sleep 0.5
import -window root "$shots/${prefix}dialog.png"
echo "dialog on the screen: $(frame_of "$dialog")"

# Enter in the product list is "Save...".
key Return
file_dialog=$(await_window "$TITLE")
wait_for "the file dialog centred over the dialog" centred_over "$file_dialog" "$dialog" 2
sleep 0.5
import -window root "$shots/${prefix}file-dialog.png"
echo "file dialog centred: $(frame_of "$file_dialog")"

# Five runs of 200 characters without a place to break a line, in a folder that is missing.
name="$work/missing"
for _ in 1 2 3 4 5; do
    name="$name/$(printf 'n%.0s' $(seq 200))"
done
name="$name.rsp"
xdotool type --delay 2 -- "$name"
key Return
box=$(await_window "$CAPTION")
wait_for "the message box to lie on the screen" frame_on_screen "$box"
sleep 0.5
import -window root "$shots/${prefix}long-message.png"
echo "message on the screen: $(frame_of "$box")"
# The text has the focus: Page Down scrolls it, and Page Up back to where it was.
shown=""
steady() {
    local now
    now=$(window_image "$box")
    [ "$now" = "$shown" ] || { shown=$now; return 1; }
}
wait_for "the message to be drawn" steady
top=$shown
image_is_not() { [ "$(window_image "$box")" != "$1" ]; }
image_is() { [ "$(window_image "$box")" = "$1" ]; }
key Next
wait_for "Page Down to scroll the message" image_is_not "$top"
import -window root "$shots/${prefix}long-message-scrolled.png"
key Prior
wait_for "Page Up to scroll the message back" image_is "$top"
echo "the message scrolls from the keyboard"
key Return
wait_for "the message to close" no_window_titled "$CAPTION"

# From the product list to "Save...", the arrow key to "Exit", and Enter.
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
key Tab Tab Tab Tab Tab Right Return
await_exit "after Exit"
echo "PASS"
