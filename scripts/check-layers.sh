#!/usr/bin/env bash
# The folders use one another one way only; this fails on an include or a library link that
# points anywhere but down the graph below, and on a graph that lets the tool reach the
# dialog or anything but the tool reach the checker.
#   qt -> dialog -> response -> catalogue -> resources
#   tool -> check -> response;  dialog, tool -> files;  catalogue and all above it -> text
# tests/, bench/ and fuzz/ may use anything.
set -euo pipefail
cd "$(dirname "$0")/.."
# What each folder may use directly, itself included.
declare -A allowed=(
    [text]="text"
    [resources]="resources"
    [catalogue]="catalogue resources text"
    [response]="response catalogue resources text"
    [check]="check response catalogue resources text"
    [files]="files"
    [dialog]="dialog response catalogue resources text files"
    [qt]="qt dialog response catalogue resources text files"
    [tool]="tool check response catalogue resources text files"
)
status=0
fail() {
    echo "$*" >&2
    status=1
}

# Everything a folder reaches, through any number of steps.
reach() {
    local seen=" $1 " next=($1) folder used
    while [ ${#next[@]} -gt 0 ]; do
        folder=${next[0]}
        next=("${next[@]:1}")
        for used in ${allowed[$folder]}; do
            case "$seen" in *" $used "*) ;; *) seen+="$used " && next+=("$used") ;; esac
        done
    done
    echo "$seen"
}
for folder in "${!allowed[@]}"; do
    reached=$(reach "$folder")
    if [ "$folder" = tool ]; then
        case "$reached" in *" dialog "* | *" qt "*) fail "the graph lets tool/ reach dialog/ or qt/" ;; esac
    fi
    if [ "$folder" != tool ] && [ "$folder" != check ]; then
        case "$reached" in *" check "*) fail "the graph lets $folder/ reach check/" ;; esac
    fi
done

# Includes.
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r line; do
        used=$(printf '%s\n' "$line" | sed -E 's/.*#include "([^/"]+)\/.*/\1/')
        if ! printf ' %s ' "${allowed[$folder]}" | grep -q " $used "; then
            fail "$line: $folder/ may not use $used/"
        fi
    done < <(grep -rnE '^#include "[^/"]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done

# Libraries: each folder's library is kx7 and its name, linked only from folders that may
# use it (kx7core is the dialog program's core, dialog/ and all below it).
for folder in "${!allowed[@]}"; do
    [ -f "$folder/CMakeLists.txt" ] || continue
    for library in $(grep -oE '\bkx7[a-z]+\b' "$folder/CMakeLists.txt" | sort -u); do
        used=${library#kx7}
        [ "$used" = core ] && used=dialog
        [ -n "${allowed[$used]+set}" ] || continue
        if ! printf ' %s ' "${allowed[$folder]}" | grep -q " $used "; then
            fail "$folder/CMakeLists.txt: $folder/ may not link $library"
        fi
    done
done

[ "$status" -eq 0 ] && echo "folder graph: every include and every link points down"
exit "$status"
