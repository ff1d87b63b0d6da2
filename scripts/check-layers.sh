#!/usr/bin/env bash
# The folders use one another one way only; this fails on an include that points back up.
#   qt -> dialog -> response -> catalogue -> resources;  dialog, tool -> files;  tool -> response
# tests/, bench/ and fuzz/ may use anything.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A allowed=(
    [resources]="resources"
    [catalogue]="catalogue resources"
    [response]="response catalogue resources"
    [files]="files"
    [dialog]="dialog response catalogue resources files"
    [qt]="qt dialog response catalogue resources files"
    [tool]="tool response catalogue resources files"
)
status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r line; do
        file=${line%%:*}
        used=$(printf '%s\n' "$line" | sed -E 's/.*#include "([^/"]+)\/.*/\1/')
        if ! printf ' %s ' "${allowed[$folder]}" | grep -q " $used "; then
            echo "$line: $folder/ may not use $used/" >&2
            status=1
        fi
    done < <(grep -rnE '^#include "[^/"]+/' "$folder" --include='*.h' --include='*.cpp' || true)
done
[ "$status" -eq 0 ] && echo "folder graph: every include points down"
exit "$status"
