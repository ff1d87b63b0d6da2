#!/usr/bin/env bash
# Runs the program in a real window (Xvfb with openbox) on a screen of the size given and checks
# what the window manager is told and shows: the frame offers to close and move the dialog but
# not to maximise or resize it; message 512 opens centred over the dialog, in the same place
# the second time; the question 515 is wide enough for its whole caption; and the window
# manager's close, while 512 is open, ends the program once the box is answered. Leaves
# screenshots in SHOT_DIR.
#
# usage: boxes_e2e.sh PROGRAM SHOT_DIR SCREEN_SIZE [SHOT_PREFIX]
set -euo pipefail

program=$(realpath "$1")
mkdir -p "$2"
shots=$(realpath "$2")
size=$3
prefix=${4:-}
readonly TITLE_TEXT='ORV KX7 Create Installation Response File'
readonly CAPTION_TEXT='KX7 Create Installation Response File'
readonly TITLE="^$TITLE_TEXT\$"
readonly CAPTION="^$CAPTION_TEXT\$"
readonly WAIT=20

FAILURE_SHOT="$shots/${prefix}failure.png"
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/windows.sh"

type_text() { xdotool type --delay 20 -- "$1"; }
set_title() { xprop -id "$1" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$2"; }
title_width_is() { [ "$(title_text_width "$1")" -eq "$2" ]; }
title_width_differs() { [ "$(title_text_width "$1")" -ne "$2" ]; }
title_at_least() { [ "$(title_text_width "$1")" -ge "$2" ]; }
frame_is() { [ "$(frame_of "$1")" = "$2" ]; }

mkdir -p "$work/out"
start_x_session "$size"

start_program "$program"

dialog=""
dialog=$(await_window "$TITLE")
wait_for "the dialog's frame to lie on the screen" frame_on_screen "$dialog"
echo "dialog at $(frame_of "$dialog") on a screen of $size"

# The frame: a title bar and a window menu, with close; the window manager may move the
# dialog, and neither resizes nor maximises it.
actions=$(xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS)
echo "allowed actions: ${actions#*= }"
for action in CLOSE MOVE; do
    grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" || fail "the frame cannot $action"
done
for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
    grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" && fail "the frame allows $action"
done
# The hints that ask any window manager for that frame: flags, functions, decorations.
read -r _ functions decorations _ < <(xprop -id "$dialog" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
echo "Motif hints: functions $functions, decorations $decorations"
((functions & 0x20)) || fail "the hints leave out close"
((functions & 0x18)) && fail "the hints ask for minimise or maximise"
(((decorations & 0x18) == 0x18)) || fail "the hints leave out the title bar or the window menu"
((decorations & 0x60)) && fail "the hints ask for a minimise or maximise button"

# The caption's text as the window manager draws it where nothing cuts it: in the dialog's
# own title bar, which is wider.
own_width=$(title_text_width "$dialog")
set_title "$dialog" "$CAPTION_TEXT"
wait_for "the dialog's title bar to show the caption" title_width_differs "$dialog" "$own_width"
caption_width=$(title_text_width "$dialog")
set_title "$dialog" "$TITLE_TEXT"
wait_for "the dialog's title bar to show its title again" title_width_is "$dialog" "$own_width"
echo "the caption is $caption_width px wide in a title bar"

# Message 512 twice for a directory on drive A: centred over the dialog as far as the screen
# allows, and in the same place both times.
key Tab Tab ctrl+a
type_text 'A:\PENTAK'
key Return
box=$(await_window "$CAPTION")
wait_for "message 512 centred over the dialog" centred_over "$box" "$dialog" 2
first=$(frame_of "$box")
echo "message 512 at $first"
import -window root "$shots/${prefix}bad-directory.png"
key Return
wait_for "the message to close" no_window_titled "$CAPTION"
key Return
box=$(await_window "$CAPTION")
wait_for "message 512 where it stood before" frame_is "$box" "$first"
key Return
wait_for "the message to close" no_window_titled "$CAPTION"

# A second save to the same name asks 515, whose caption is shown whole; No goes back to the
# file dialog, which is cancelled.
key ctrl+a
type_text 'C:\PENTAK'
key Return
await_window "$TITLE" >/dev/null
type_text "$work/out/a.rsp"
key Return
wait_for "the file dialog to close" no_window_titled "$TITLE"
wait_for "the response file" test -s "$work/out/a.rsp"
key Return
await_window "$TITLE" >/dev/null
type_text "$work/out/a.rsp"
key Return
box=$(await_window "$CAPTION")
wait_for "the whole caption in the title bar of 515" title_at_least "$box" "$caption_width"
echo "question 515 at $(frame_of "$box"), its caption $(title_text_width "$box") px wide"
import -window root "$shots/${prefix}overwrite-question.png"
key Escape
wait_for "the question to close" no_window_titled "$CAPTION"
key Escape
wait_for "the file dialog to close" no_window_titled "$TITLE"

# The window manager's close while 512 is open, which the program has had before the box is
# answered: the box stays until then, and then the program ends.
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
key ctrl+a
type_text 'A:\PENTAK'
key Return
box=$(await_window "$CAPTION")
/usr/bin/python3 "$(dirname "$0")/close_window.py" "$dialog" ||
    fail "the dialog did not take the close"
some_window_titled "$CAPTION" || fail "the close took the box away"
kill -0 "$app" 2>/dev/null || fail "the close ended the program while the box was open"
key Return
await_exit "after the close"
echo "PASS"
