#!/usr/bin/env bash
# Checks that ./test.sh alone sets up a bare Debian 12 machine: makes a minimal bookworm tree
# with debootstrap, clones the committed repository into it, and runs ./test.sh there as root,
# twice; the second run must install nothing. Needs root, debootstrap and the network access to
# the Debian mirror that apt on this machine uses (or the one in MIRROR).
#
# usage: scripts/check-clean-install.sh [ROOT]   (ROOT defaults to /tmp/kx7-clean-install;
#        it is removed first and, unless KEEP_ROOT=1, afterwards)
set -euo pipefail

source_repo=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/tmp/kx7-clean-install}
log_dir=${LOG_DIR:-/tmp}

[ "$(id -u)" -eq 0 ] || { echo "run as root" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "needs debootstrap (apt-get install debootstrap)" >&2; exit 1; }

# Prints "URI SUITE" for every binary package source that apt here is configured with, in the
# one-line form (sources.list, *.list) and in the deb822 form (*.sources), in file order.
apt_sources() {
    local files=() file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk '
        function flush(   t, u, s, nt, nu, ns, types, uris, suites) {
            if (enabled !~ /^(no|false)$/) {
                nt = split(field["types"], types); nu = split(field["uris"], uris)
                ns = split(field["suites"], suites)
                for (t = 1; t <= nt; t++) if (types[t] == "deb")
                    for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++) print uris[u], suites[s]
            }
            delete field; enabled = ""; last = ""
        }
        FNR == 1 && deb822 { flush() }
        FNR == 1 { deb822 = FILENAME ~ /[.]sources$/ }
        !deb822 {
            sub(/#.*/, "")
            if ($1 != "deb") next
            i = 2
            if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            if (i + 1 <= NF) print $i, $(i + 1)
            next
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (last != "") field[last] = field[last] " " $0; next }
        {
            name = tolower(substr($0, 1, index($0, ":") - 1))
            value = substr($0, index($0, ":") + 1)
            last = ""
            if (name == "types" || name == "uris" || name == "suites") { field[name] = value; last = name }
            if (name == "enabled") { enabled = tolower(value); gsub(/[ \t]/, "", enabled) }
        }
        END { if (deb822) flush() }
    ' "${files[@]}"
}

# The mirror for the tree: MIRROR when given, else the source that apt here uses for bookworm
# itself, else the first one for a release suite (not its -security or -updates parts).
mirror=${MIRROR:-}
if [ -z "$mirror" ]; then
    sources=$(apt_sources | awk '$1 ~ /^(https?|file):/')
    mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$sources")
    mirror=${mirror:-$(awk '$2 !~ /[-\/]/ { print $1; exit }' <<<"$sources")}
fi
if [ -z "$mirror" ]; then
    echo "no Debian mirror found in the apt sources of this machine; name one in MIRROR" >&2
    exit 1
fi

mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    if [ "${KEEP_ROOT:-0}" != 1 ] && [ -d "$root" ]; then
        # Never remove a tree that still has something mounted inside it.
        if ! grep -qE " $root(/| )" /proc/self/mounts; then
            rm -rf --one-file-system "$root"
        fi
    fi
}
trap cleanup EXIT

if grep -qE " $root(/| )" /proc/self/mounts; then
    echo "$root still has mounts; unmount them first" >&2
    exit 1
fi
rm -rf --one-file-system "$root"

# The tree shares this machine's network namespace, and with it the abstract sockets of X
# displays: an X server of the host can stand in the way of the real-window tests.
if grep -qa '@/tmp/.X11-unix/' /proc/net/unix; then
    echo "note: X servers are running on this machine; a real-window test may meet one of them"
fi

start=$(date +%s)
echo "== debootstrap --variant=minbase bookworm $root $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log_dir/kx7-debootstrap.log" 2>&1 ||
    { tail -n 20 "$log_dir/kx7-debootstrap.log"; exit 1; }
echo "   $(($(date +%s) - start)) s, $(chroot "$root" dpkg-query -W | wc -l) packages"

cp /etc/resolv.conf "$root/etc/resolv.conf"
# The tree's root is made a mount point of its own, as a machine's root is, so that tests
# can make a private mount namespace inside it.
for fs in . proc dev dev/pts; do
    case $fs in
        .) mount --bind "$root" "$root" ;;
        proc) mount -t proc proc "$root/proc" ;;
        dev) mount --bind /dev "$root/dev" ;;
        dev/pts) mount --bind /dev/pts "$root/dev/pts" ;;
    esac
    mounted+=("$root/${fs#.}")
done

# The committed state only: what a clone of the branch holds.
git clone -q --no-hardlinks "$source_repo" "$root/root/kx7resp"

run_tests() {
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c 'cd /root/kx7resp && ./test.sh'
}

before=$(chroot "$root" dpkg-query -W | wc -l)
start=$(date +%s)
echo "== first ./test.sh in the minimal tree (log: $log_dir/kx7-clean-install-1.log)"
status=0
run_tests >"$log_dir/kx7-clean-install-1.log" 2>&1 || status=$?
after=$(chroot "$root" dpkg-query -W | wc -l)
echo "   exit $status, $(($(date +%s) - start)) s, packages $before -> $after"
tail -n 5 "$log_dir/kx7-clean-install-1.log"
[ "$status" -eq 0 ] || exit "$status"

start=$(date +%s)
echo "== second ./test.sh (log: $log_dir/kx7-clean-install-2.log)"
run_tests >"$log_dir/kx7-clean-install-2.log" 2>&1 || status=$?
echo "   exit $status, $(($(date +%s) - start)) s"
tail -n 3 "$log_dir/kx7-clean-install-2.log"
[ "$status" -eq 0 ] || exit "$status"
if grep -q 'Installing missing packages' "$log_dir/kx7-clean-install-2.log"; then
    echo "the second run installed packages" >&2
    exit 1
fi
echo "clean install: passed"
