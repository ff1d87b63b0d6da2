#!/usr/bin/env bash
# Starts the program where no display can be had: with an empty environment, at an X display
# and a Wayland display where nothing answers (as after an old ssh session), and at an X server
# that refuses it for want of authorisation. Each time it must end at once with exit code 1
# and one line on standard error that says why, and print nothing else. Only the sanitizers'
# settings are passed on, so that a report goes where the sanitizer run looks.
# Usage: no_display.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
sanitizers=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS ASAN_SYMBOLIZER_PATH; do
    [ -n "${!name-}" ] && sanitizers+=("$name=${!name}")
done
readonly LINE="kx7resp: no display to show the dialog on"

failed=0
# usage: expect WHAT LINE VARIABLE=VALUE...
expect() {
    local what=$1 expected=$2 status=0
    shift 2
    env -i "${sanitizers[@]}" "$@" "$program" >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" -ne 1 ] || [ -s "$work/out" ] || [ "$(cat "$work/err")" != "$expected" ] ||
        [ "$(wc -l <"$work/err")" -ne 1 ]; then
        echo "FAIL: $what: exit code $status; standard output:"
        cat "$work/out"
        echo "standard error:"
        cat "$work/err"
        failed=1
    else
        echo "$what: $expected"
    fi
}

# A display number that no server has taken, as a socket file or in the abstract namespace.
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || grep -q "@/tmp/.X11-unix/X$number\$" /proc/net/unix; do
    number=$((number + 1))
done
mkdir -m 700 "$work/run"

expect "no variable" "$LINE (DISPLAY is not set)"
expect "silent X display" "$LINE (nothing answers at DISPLAY=:$number)" DISPLAY=":$number"
expect "silent X display over ssh" "$LINE (nothing answers at DISPLAY=localhost:$number.0)" \
    DISPLAY="localhost:$number.0"
expect "silent Wayland display" \
    "$LINE (DISPLAY is not set; nothing answers at WAYLAND_DISPLAY=wayland-9)" \
    WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR="$work/run"

# An X server that wants a cookie the program does not have: its socket answers, and the
# window system does not start.
: >"$work/cookie"
xauth -q -f "$work/cookie" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
Xvfb -displayfd 3 -auth "$work/cookie" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
display=":$(head -n 1 "$work/display")"
expect "refused X display" \
    "$LINE (the window system did not start: could not connect to display $display)" \
    DISPLAY="$display" XAUTHORITY=/dev/null
exit $failed
