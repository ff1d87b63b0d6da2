#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when any is missing.
# Sourced by run.sh and test.sh; usage: ensure_packages PKG...
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What the programs themselves need to build and run: the dialog (Qt, and the X protocol's
# library for the window manager's close) and the tool (CLI11 for its options, nlohmann-json
# for JSON, libcsv for batch files).
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libxcb1-dev
  fonts-dejavu-core libcli11-dev nlohmann-json3-dev libcsv-dev)
# What the tests need on top: GoogleTest, a virtual display, sanitizer and fuzzer runtimes
# with the symbolizer that puts function names and lines into their reports, locales for the
# comma-decimal test, the naming and formatting checks, the tools the fault-injection tests
# use (strace stops the tool at a chosen system call), groff for the manual page,
# bash-completion for the tool's completion, the accessibility bus with its Python bindings
# for reading what a screen reader announces, the X bindings for Python for the pointer's
# image and the window manager's messages, xclip for pasting, a Japanese font whose
# average character is full-width, and Neovim, whose own client drives the language server.
TEST_PACKAGES=(libgtest-dev libgmock-dev xvfb xauth xdotool openbox imagemagick x11-utils
  clang libclang-rt-14-dev llvm-14 clang-tidy clang-format locales util-linux e2fsprogs dbus
  groff-base bash-completion at-spi2-core python3-pyatspi strace python3-xlib xclip
  fonts-vlgothic neovim)
# npm, for the test-only tools that Debian does not package (the SARIF validator, which the
# tests install from the npm registry at one version into build/). Debian's nodejs leaves npm
# to a package of its own; a Node.js installed from elsewhere brings it along.
ensure_npm() {
  command -v npm >/dev/null || ensure_packages nodejs npm
}
# What bench/run.sh needs on top: Google Benchmark, strace for counting the system calls
# of a save, hyperfine, Xvfb and Xlib for start-up time and peak memory, envsubst for the
# report, valgrind and perf for finding what costs the time, and gnuplot for drawing the
# batch's time and memory against its rows.
BENCH_PACKAGES=(libbenchmark-dev strace hyperfine xvfb libx11-dev gettext-base valgrind linux-perf
  gnuplot-nox)
# What scripts/package.sh needs on top: dpkg-shlibdeps, and file for CPack's stripping.
PACKAGE_PACKAGES=(dpkg-dev file)
