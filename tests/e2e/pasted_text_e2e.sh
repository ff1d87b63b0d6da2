#!/usr/bin/env bash
# Runs the program in a real window (Xvfb with openbox) twice, under a UTF-8 locale and under a
# Shift_JIS one (which LOCPATH must hold), pastes and types into the directory field and saves,
# and reads the FILE line of each response file: the controls of bidirectional text are
# dropped from a paste, and a character that Shift_JIS cannot hold is refused, pasted or
# typed. The dialog is about as wide under both locales. Leaves screenshots in SHOT_DIR.
#
# usage: pasted_text_e2e.sh PROGRAM SHOT_DIR [SHOT_PREFIX]
set -euo pipefail

here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")
mkdir -p "$2"
shots=$(realpath "$2")
prefix=${3:-}
readonly TITLE='^ORV KX7 Create Installation Response File$'
readonly WAIT=20

FAILURE_SHOT="$shots/${prefix}failure.png"
source "$here/../support/x_session.sh"
source "$here/windows.sh"

type_text() { xdotool type --delay 20 -- "$1"; }
# Puts the UTF-8 text $1 on the clipboard, owned by an xclip of this test, and pastes it.
paste_text() {
    printf '%s' "$1" | xclip -quiet -selection clipboard -target UTF8_STRING >/dev/null 2>&1 &
    pids+=($!)
    wait_for "the clipboard to hold the text" sh -c 'xclip -o -selection clipboard | grep -q .'
    key ctrl+v
}
# The FILE line of response file $1, without its line end, in the bytes of the file.
file_line() { sed -n 's/^FILE *= \(.*\)\r$/\1/p' "$1"; }
client_width() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }

mkdir -p "$work/out"
start_x_session

# Starts the program under locale $1, finds its dialog, and saves to $2 after keys $3...
# have been used on the directory field; the program is then closed and must end with 0.
width=""
run_under() {
    local locale=$1 out=$2
    shift 2
    start_program LC_ALL="$locale" "$program"
    dialog=""
    dialog=$(await_window "$TITLE")
    wait_for "the dialog's frame to lie on the screen" frame_on_screen "$dialog"
    width=$(client_width "$dialog")
    echo "under $locale the dialog is $width px wide"
    # From the product list to the directory field, its text selected.
    key Tab Tab ctrl+a
    "$@"
    import -window root "$shots/${prefix}${locale}.png"
    key Return
    await_window "$TITLE" >/dev/null
    type_text "$out"
    key Return
    wait_for "the file dialog to close" no_window_titled "$TITLE"
    wait_for "the response file" test -s "$out"
    /usr/bin/python3 "$here/close_window.py" "$dialog" || fail "the dialog did not take the close"
    await_exit "after the close under $locale"
}

bidi() { paste_text $'C:\\dir\u202e1.2\u2066x\u200f'; }
run_under C.UTF-8 "$work/out/bidi.rsp" bidi
utf8_width=$width
[ "$(file_line "$work/out/bidi.rsp")" = 'C:\dir1.2x' ] ||
    fail "the FILE line reads $(file_line "$work/out/bidi.rsp" | od -An -c)"
echo "the controls of bidirectional text were dropped from the paste"

cafe() {
    paste_text 'C:\café'
    type_text 'é1'
}
run_under ja_JP.SHIFT_JIS "$work/out/cafe.rsp" cafe
[ "$(file_line "$work/out/cafe.rsp")" = 'C:\caf1' ] ||
    fail "the FILE line reads $(file_line "$work/out/cafe.rsp" | od -An -c)"
echo "a character that Shift_JIS cannot hold was refused, pasted and typed"
# The Japanese font that the locale brings sets the Latin letters a little narrower; a dialog
# unit taken from its full-width average would make the dialog about twice as wide.
((width * 100 >= utf8_width * 97 && width * 100 <= utf8_width * 103)) ||
    fail "under Shift_JIS the dialog is $width px wide, under UTF-8 $utf8_width px"
echo "PASS"
