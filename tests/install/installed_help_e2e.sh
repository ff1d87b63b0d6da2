#!/usr/bin/env bash
# Installs the build as a package would (DESTDIR, prefix /usr), starts the installed program
# through its bin/ link in a real window (Xvfb with openbox) and checks that F1 shows help:
# the program finds its help library beside the file the link resolves to. Leaves
# installed-help.png in SHOT_DIR.
# usage: installed_help_e2e.sh BUILD_DIR SHOT_DIR
set -euo pipefail
build=$1
mkdir -p "$2"
shots=$(realpath "$2")
readonly TITLE='^ORV KX7 Create Installation Response File$'
readonly WAIT=30

FAILURE_SHOT="$shots/installed-help-failure.png"
source "$(dirname "$0")/../support/x_session.sh"

window_count() { xdotool search --onlyvisible --name "$TITLE" 2>/dev/null | wc -l; }
windows_at_least() { [ "$(window_count)" -ge "$1" ]; }

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
program="$work/stage/usr/bin/kx7resp"
[ -L "$program" ] || fail "$program is not the installed link"

start_x_session

# Started from elsewhere, so that only the program's own path can lead to the library.
(cd / && unset QT_QPA_PLATFORM && exec env XDG_RUNTIME_DIR="$work/run" "$program") \
    >"$work/program.log" 2>&1 &
app=$!
pids+=($app)
wait_for "the dialog" windows_at_least 1
dialog=$(xdotool search --onlyvisible --name "$TITLE" | head -n 1)
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true

xdotool key F1
wait_for "the help window" windows_at_least 2
sleep 0.5
import -window root "$shots/installed-help.png"
echo "the installed program shows its help"

xdotool key Escape
wait_for "the help window to close" sh -c "[ \"\$(xdotool search --onlyvisible --name '$TITLE' | wc -l)\" -eq 1 ]"
xdotool windowactivate --sync "$dialog" key alt+F4 >/dev/null 2>&1 || true
deadline=$((SECONDS + WAIT))
while kill -0 "$app" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the program did not end when its window was closed"
    sleep 0.1
done
wait "$app" || fail "the program ended with $?"
