#!/usr/bin/env bash
# Runs lsp_neovim.lua in a headless Neovim against the built tool, in a folder of its own with
# Neovim's own files (swap, shada, log) kept there, and shows what the editor saw.
# usage: lsp_neovim_test.sh TOOL SCRIPT
set -euo pipefail
tool=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/xdg XDG_DATA_HOME=$work/xdg XDG_STATE_HOME=$work/xdg XDG_CACHE_HOME=$work/xdg
export KX7_TOOL=$tool KX7_DIR=$work KX7_TRANSCRIPT=$work/transcript.txt
status=0
(cd "$work" && timeout 120 nvim --headless --clean -n -i NONE -u NONE -c "luafile $script") </dev/null || status=$?
cat "$work/transcript.txt" 2>/dev/null || true
exit "$status"
