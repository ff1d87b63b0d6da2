#!/bin/sh
# Runs a test binary as an unprivileged user, for failures that root never meets. As root it
# first prepares what that user cannot change (a directory it may not write into and a
# read-only file owned by root) and runs a copy of the binary, which that user can reach,
# as user and group 65534. Any other user runs the binary as it is.
set -eu
binary=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$binary" "$@"
fi
fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
chmod 755 "$fixture"
mkdir -m 555 "$fixture/locked"
printf 'kept\r\n' >"$fixture/foreign.rsp"
chmod 444 "$fixture/foreign.rsp"
cp "$binary" "$fixture/test"
KX7_UNPRIVILEGED_FIXTURE=$fixture KX7_REQUIRE_UNPRIVILEGED=1 \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$fixture/test" "$@"
