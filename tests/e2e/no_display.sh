#!/bin/sh
# Starts the program with an empty environment, so without any display: it must end at once
# with exit code 1 and one line on standard error, and print nothing else. Only the
# sanitizers' settings are passed on, so that a report goes where the sanitizer run looks.
# Usage: no_display.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
set --
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS ASAN_SYMBOLIZER_PATH; do
    eval "value=\${$name-}"
    if [ -n "$value" ]; then
        set -- "$@" "$name=$value"
    fi
done
env -i "$@" "$program" >"$work/out" 2>"$work/err" </dev/null
status=$?
expected="kx7resp: no display to show the dialog on (DISPLAY is not set)"
failed=0
[ "$status" -eq 1 ] || { echo "exit code $status, not 1"; failed=1; }
[ ! -s "$work/out" ] || { echo "standard output:"; cat "$work/out"; failed=1; }
if [ "$(cat "$work/err")" != "$expected" ] || [ "$(wc -l <"$work/err")" -ne 1 ]; then
    echo "standard error:"
    cat "$work/err"
    failed=1
fi
exit $failed
