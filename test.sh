#!/usr/bin/env bash
# Builds everything and runs every test, three times over:
#   build/        the program and all tests (ends here when anything fails)
#   build-asan/   all of it again with AddressSanitizer and UndefinedBehaviorSanitizer
#   build-fuzz/   the libFuzzer targets of fuzz/, each run for a short bounded time
# Each run ends with CTest's summary; the script stops at the first failing one, non-zero.
# KX7_SANITIZE=0 or KX7_FUZZ=0 in the environment leaves out the second or third run.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/ensure-deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_npm

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
(cd build && ctest --output-on-failure --timeout 300)

if [ "${KX7_SANITIZE:-1}" != 0 ]; then
    echo "== sanitizer run (build-asan/)"
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
        -DCMAKE_CXX_COMPILER=clang++ -DKX7_SANITIZE=ON >/dev/null
    cmake --build build-asan
    # Every report goes to a file as well as ending its process, so that a report from a
    # child process whose exit status a test does not look at still fails the run.
    # strict_string_checks stays off: the X keyboard library's strndup over a counted buffer
    # trips it under Xvfb.
    reports=$PWD/build-asan/sanitizer-reports
    # Writable for all, like /tmp, for the tests that run as an unprivileged user.
    rm -rf "$reports" && mkdir -p -m 1777 "$reports"
    status=0
    (
        cd build-asan
        export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_odr_violation=2:log_path=$reports/asan"
        export LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0"
        # The symbolizer of the clang that built it, wherever its version keeps it.
        ASAN_SYMBOLIZER_PATH=$(clang++ -print-prog-name=llvm-symbolizer)
        export ASAN_SYMBOLIZER_PATH
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
        ctest --output-on-failure --timeout 300
    ) || status=$?
    if [ -n "$(ls -A "$reports")" ]; then
        cat "$reports"/*
        echo "sanitizer reports: $(ls "$reports" | wc -l), in $reports" >&2
        exit 1
    fi
    [ "$status" -eq 0 ] || exit "$status"
fi

if [ "${KX7_FUZZ:-1}" != 0 ]; then
    echo "== fuzz run (build-fuzz/)"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DKX7_FUZZ=ON -DKX7_BUILD_GUI=OFF -DKX7_BUILD_TESTS=OFF >/dev/null
    cmake --build build-fuzz
    (cd build-fuzz && ctest --output-on-failure -j2)
fi
