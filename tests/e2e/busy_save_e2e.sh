#!/usr/bin/env bash
# Runs the program in a real window (Xvfb with openbox) and saves twice: once to a new file, and
# once over a FIFO whose reader lets the save through only when told, so that the save is
# under way for as long as the test needs. While it waits, the pointer over the dialog is a
# busy one, and the window manager's close, which the program has had before the reader lets
# go, does not end it; once the reader takes the bytes, the save ends whole and so does the
# program, with exit code 0. After the first save the pointer is as it was.
#
# usage: busy_save_e2e.sh PROGRAM SHOT_DIR [SHOT_PREFIX]
set -euo pipefail

here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")
mkdir -p "$2"
shots=$(realpath "$2")
prefix=${3:-}
readonly TITLE='^ORV KX7 Create Installation Response File$'
readonly CAPTION='^KX7 Create Installation Response File$'
readonly WAIT=20

FAILURE_SHOT="$shots/${prefix}failure.png"
source "$here/../support/x_session.sh"
source "$here/windows.sh"

type_text() { xdotool type --delay 20 -- "$1"; }
pointer() { /usr/bin/python3 "$here/pointer_image.py"; }
pointer_is() { [ "$(pointer)" = "$1" ]; }
pointer_is_not() { [ "$(pointer)" != "$1" ]; }
holds_open() { ls -l "/proc/$app/fd" | grep -qF -- "-> $1"; }

mkdir -p "$work/out"
start_x_session

start_program "$program"

dialog=""
dialog=$(await_window "$TITLE")
wait_for "the dialog's frame to lie on the screen" frame_on_screen "$dialog"

# The pointer rests on the dialog just inside its top left corner, where no box covers it.
read -r x y _ _ < <(frame_of "$dialog")
read -r left _ top _ < <(xprop -id "$dialog" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
xdotool mousemove $((x + left + 3)) $((y + top + 3))
idle=$(pointer)

# A first save to a new file; Enter in the product list is "Save...".
key Return
await_window "$TITLE" >/dev/null
type_text "$work/out/plain.rsp"
key Return
wait_for "the file dialog to close" no_window_titled "$TITLE"
wait_for "the response file" test -s "$work/out/plain.rsp"
wait_for "the pointer as it was after the save" pointer_is "$idle"

# The second save goes to a FIFO that the reader holds full; overwriting it is agreed to.
fifo="$work/out/slow.rsp"
mkfifo "$fifo"
/usr/bin/python3 "$here/held_pipe.py" "$fifo" "$work/ready" "$work/go" "$work/out/received.rsp" &
reader=$!
pids+=($reader)
wait_for "the FIFO to be full" test -s "$work/ready"
key Return
await_window "$TITLE" >/dev/null
type_text "$fifo"
key Return
await_window "$CAPTION" >/dev/null
key Return
wait_for "the save to open the FIFO" holds_open "$fifo"
wait_for "a busy pointer over the dialog" pointer_is_not "$idle"
import -window root "$shots/${prefix}busy-save.png"
echo "the save waits, with a busy pointer"

/usr/bin/python3 "$here/close_window.py" "$dialog" || fail "the dialog did not take the close"
kill -0 "$app" 2>/dev/null || fail "the close ended the program before the save was done"
touch "$work/go"
await_exit "after the save"
wait "$reader" || fail "the reader of the FIFO failed"
cmp "$work/out/received.rsp" "$work/out/plain.rsp" || fail "the FIFO did not get the whole file"
echo "PASS"
