#!/usr/bin/env bash
# Counts the system calls of one save of the largest response file: the save driver runs
# under strace, and every call that names the response file, its directory or the temporary
# name beside it, or uses the descriptor of the new file (from its open to its close), is
# counted. Prints one Markdown table row per scenario and fails when the new file was not
# created once, written with one write, synced once, linked in once and, over an existing
# file, renamed over it once.
# Usage: bench/syscalls.sh SAVE_DRIVER GOLDEN_FILE
set -euo pipefail
driver=$1
golden=$2
work=$(mktemp -d /tmp/kx7sc.XXXXXX)
trap 'rm -rf "$work"' EXIT
file=$work/HUB.RSP

# Prints "name count" per system call on the file, in the order first seen, with the bytes
# written as "bytes N".
count_calls() {
  awk -v dir="\"$work/" '
    function note(name) { if (!(name in seen)) { order[++n] = name } seen[name]++ }
    {
      sub(/^[0-9]+ +/, "")
      name = $0; sub(/\(.*/, "", name)
      if (name == "execve") { next }
      if (index($0, dir)) {
        note(name)
        if (name ~ /^open/ && match($0, /= [0-9]+$/)) { fd = substr($0, RSTART + 2) + 0; open = 1 }
        next
      }
      if (open && match($0, "^[a-z0-9_]+\\(" fd "[,)]")) {
        note(name)
        if (name ~ /write/ && match($0, /= [0-9]+$/)) { bytes += substr($0, RSTART + 2) }
        if (name == "close") { open = 0 }
      }
    }
    END { for (i = 1; i <= n; i++) print order[i], seen[order[i]]; print "bytes", bytes + 0 }'
}

status=0
# run SCENARIO RENAMES [DRIVER ARGUMENTS]: RENAMES is how many renames the scenario needs.
run() {
  local scenario=$1 wanted_renames=$2; shift 2
  strace -f -qq -e trace=%file,%desc -o "$work/trace" "$driver" "$file" "$@"
  cmp -s "$file" "$golden" || { echo "the saved file differs from $golden" >&2; status=1; }
  local calls summary creates writes syncs links renames bytes
  calls=$(count_calls <"$work/trace")
  summary=$(awk '$1 != "bytes" { printf "%s%s %s", sep, $1, $2; sep = ", " }' <<<"$calls")
  creates=$(grep -c "O_CREAT\|O_TMPFILE" "$work/trace" || true)
  writes=$(awk '$1 ~ /write/ { s += $2 } END { print s + 0 }' <<<"$calls")
  syncs=$(awk '$1 ~ /sync/ { s += $2 } END { print s + 0 }' <<<"$calls")
  links=$(awk '$1 ~ /^link/ { s += $2 } END { print s + 0 }' <<<"$calls")
  renames=$(awk '$1 ~ /^rename/ { s += $2 } END { print s + 0 }' <<<"$calls")
  bytes=$(awk '$1 == "bytes" { print $2 }' <<<"$calls")
  local goal="create 1, write 1, sync 1, link 1, rename $wanted_renames" verdict=met
  if [ "$creates" != 1 ] || [ "$writes" != 1 ] || [ "$syncs" != 1 ] || [ "$links" != 1 ] ||
    [ "$renames" != "$wanted_renames" ]; then
    verdict=missed
    status=1
  fi
  echo "| $scenario | $summary; $bytes bytes written | $goal | $verdict |"
}

run "new file" 0
chmod 444 "$file"
run "existing read-only file, replaced" 1 replace
exit $status
