#!/usr/bin/env bash
# Runs the naming check of .clang-tidy over the project's own sources (not the files that
# Qt's moc generates) with the compile commands of a build folder; fails on any finding.
# usage: scripts/check-naming.sh BUILD-DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: $0 BUILD-DIR}
folders='(bench|catalogue|check|dialog|files|fuzz|qt|resources|response|tests|text|tool)'
out=$(run-clang-tidy -p "$build" -quiet "^$top/$folders/" 2>&1) || status=$?
findings=$(printf '%s\n' "$out" | sed 's/\x1b\[[0-9;]*m//g' | grep -E ': (warning|error):' | sort -u || true)
if [ -n "$findings" ] || [ "${status:-0}" -ne 0 ]; then
    printf '%s\n' "${findings:-$out}"
    echo "naming check failed" >&2
    exit 1
fi
echo "naming check: no finding"
