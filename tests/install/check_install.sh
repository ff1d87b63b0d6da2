#!/usr/bin/env bash
# Installs the build into a temporary prefix, once with --prefix and once with DESTDIR as a
# package build does, and checks that every installed file is where a desktop expects it.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

check_tree() {
  local root=$1
  local app=$root/lib/kx7resp
  [ -x "$app/kx7resp" ] && [ ! -L "$app/kx7resp" ] || fail "$app/kx7resp is not an executable file"
  cmp -s "$app/KX7RESP.HLP" "$source/resources/KX7RESP.HLP" ||
    fail "the help library is not beside the program in $app"
  [ -L "$root/bin/kx7resp" ] || fail "$root/bin/kx7resp is not a symbolic link"
  [ "$(readlink "$root/bin/kx7resp")" = ../lib/kx7resp/kx7resp ] ||
    fail "$root/bin/kx7resp does not point relatively to the program"
  [ "$(readlink -f "$root/bin/kx7resp")" = "$(readlink -f "$app/kx7resp")" ] ||
    fail "$root/bin/kx7resp does not resolve to the program"
  local desktop=$root/share/applications/kx7resp.desktop
  [ -f "$desktop" ] || fail "no desktop entry at $desktop"
  grep -qx 'Exec=kx7resp' "$desktop" || fail "the desktop entry does not start kx7resp"
  grep -qx 'Icon=kx7resp' "$desktop" || fail "the desktop entry does not name the icon"
  grep -qx 'Type=Application' "$desktop" || fail "the desktop entry is not an application"
  local icon=$root/share/icons/hicolor/scalable/apps/kx7resp.svg
  [ -f "$icon" ] && grep -q '<svg' "$icon" || fail "no SVG icon at $icon"
  local tool=$root/bin/kx7resp-tool
  [ -x "$tool" ] && [ ! -L "$tool" ] || fail "$tool is not an executable file"
  "$tool" --version | grep -qx 'kx7resp-tool [0-9.]*' || fail "$tool --version does not name it"
  local manual=$root/share/man/man1/kx7resp-tool.1.gz
  [ -f "$manual" ] || fail "no manual page at $manual"
  local warnings
  warnings=$(zcat "$manual" | groff -man -ww -z 2>&1) && [ -z "$warnings" ] ||
    fail "the manual page does not render cleanly: $warnings"
  local completion=$root/share/bash-completion/completions/kx7resp-tool
  [ -f "$completion" ] && bash -n "$completion" && grep -q 'complete -F _kx7resp_tool kx7resp-tool' "$completion" ||
    fail "no bash completion for kx7resp-tool at $completion"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/stage/usr"
extra=$(cd "$work/stage" && find . -type f -o -type l | sort | grep -v -e '^./usr/lib/kx7resp/' \
  -e '^./usr/bin/kx7resp$' -e '^./usr/share/applications/kx7resp.desktop$' \
  -e '^./usr/bin/kx7resp-tool$' -e '^./usr/share/man/man1/kx7resp-tool.1.gz$' \
  -e '^./usr/share/bash-completion/completions/kx7resp-tool$' \
  -e '^./usr/share/icons/hicolor/scalable/apps/kx7resp.svg$' || true)
[ -z "$extra" ] || fail "files installed beyond the program's own: $extra"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "installed files are in place"
