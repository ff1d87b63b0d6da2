#!/bin/sh
# Runs a test binary with KX7_FULL_DIR naming a file system without a free byte: a 4 KiB
# tmpfs, filled up, mounted in a private mount namespace. Only the test sees the mount, and
# it goes away with the namespace however the test ends. Without root, or where the
# namespace or the mount is refused, the test is skipped (exit 77) with the reason.
set -eu
skip() {
    echo "skipped: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "mounting a tmpfs needs root"
error=$(unshare --mount --propagation private true 2>&1) ||
    skip "no private mount namespace here: $error"
dir=$(mktemp -d)
trap 'rmdir "$dir"' EXIT
trap 'exit 1' HUP INT TERM
unshare --mount --propagation private sh -c '
    dir=$1
    shift
    if ! error=$(mount -t tmpfs -o size=4k,mode=0755 kx7full "$dir" 2>&1); then
        echo "skipped: no tmpfs may be mounted here: $error"
        exit 77
    fi
    cat /dev/zero >"$dir/filler" 2>/dev/null || true
    KX7_FULL_DIR=$dir "$@"
' sh "$dir" "$@"
