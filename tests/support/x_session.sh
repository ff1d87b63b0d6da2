# Sourced by the real-window tests: a folder of their own, a display of their own with a
# window manager, waiting with a time limit, and the end of everything they started.
# Before sourcing, set WAIT (seconds) and FAILURE_SHOT (the screenshot taken on failure).
# Processes added to `pids` are ended at exit, last first; `work` is removed unless
# KX7_E2E_KEEP is set.

work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    [ -n "${KX7_E2E_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$FAILURE_SHOT" 2>/dev/null || true
    exit 1
}

# Waits until `command` succeeds, for at most WAIT seconds.
wait_for() {
    local what=$1
    shift
    local deadline=$((SECONDS + WAIT))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
        sleep 0.1
    done
}

# Xvfb on a free display number that it reports itself, with a screen of the size given
# (WIDTHxHEIGHT, 1280x1024 unless given), and openbox on it; exports DISPLAY.
start_x_session() {
    mkdir -m 700 "$work/run"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for "the X server" test -s "$work/display"
    export DISPLAY=":$(head -n 1 "$work/display")"
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# Starts a program on the session's display, in `work`, with a home, configuration and runtime
# folder of the test's own; the arguments are what env takes (VARIABLE=VALUE... PROGRAM ARG...).
# Sets `app` to its process id; its output goes to $work/program.log.
start_program() {
    mkdir -p "$work/home" "$work/config"
    (
        cd "$work"
        unset QT_QPA_PLATFORM
        exec env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" "$@"
    ) >"$work/program.log" 2>&1 &
    app=$!
    pids+=($app)
}

# Waits for the program started last to end, for at most WAIT seconds, and fails unless it
# ends with exit code 0; $1 says after what it should end.
await_exit() {
    local status=0 deadline=$((SECONDS + WAIT))
    while kill -0 "$app" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "the program did not end $1"
        sleep 0.1
    done
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status $1"
}
