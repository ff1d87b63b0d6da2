#!/bin/sh
# Runs a test binary with KX7_IMMUTABLE_DIR naming a directory with two immutable files,
# which even root can neither change nor make writable: readonly.rsp (mode 444) and
# writable.rsp (mode 644). The directory is made in the current directory (the build folder),
# as /tmp may be a tmpfs without that flag. The flags come off on exit, and at the start of
# the next run after a run that was killed; --release alone only takes them off. Where chattr
# cannot set the flag (not root, or a file system without it), the test is skipped (exit 77)
# with the reason.
set -eu
dir=$PWD/immutable-files
release() {
    if [ -d "$dir" ]; then
        chattr -i "$dir"/*.rsp 2>/dev/null || true
        rm -rf "$dir"
    fi
}
release
if [ "${1:-}" = --release ]; then
    exit 0
fi
trap release EXIT
trap 'exit 1' HUP INT TERM
mkdir "$dir"
printf 'kept\r\n' >"$dir/readonly.rsp"
printf 'kept\r\n' >"$dir/writable.rsp"
chmod 444 "$dir/readonly.rsp"
chmod 644 "$dir/writable.rsp"
if ! error=$(chattr +i "$dir/readonly.rsp" "$dir/writable.rsp" 2>&1); then
    echo "skipped: no immutable files on $(stat -f -c %T "$dir"): $error"
    exit 77
fi
KX7_IMMUTABLE_DIR=$dir "$@"
