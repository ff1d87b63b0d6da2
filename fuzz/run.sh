#!/usr/bin/env bash
# A long run of one fuzz target: builds build-fuzz/ when needed, then feeds the target RUNS
# inputs (default a million), starting from its seed corpus and from what earlier runs found.
# usage: fuzz/run.sh TARGET [RUNS] [more libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: fuzz/run.sh TARGET [RUNS] [libFuzzer flags...]}
runs=${2:-1000000}
shift $(($# < 2 ? $# : 2))
[ -d "fuzz/corpus/$target" ] || { echo "no target $target (fuzz/corpus/$target is missing)" >&2; exit 1; }
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKX7_FUZZ=ON -DKX7_BUILD_GUI=OFF -DKX7_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_$target"
found=build-fuzz/fuzz/corpus/$target
mkdir -p "$found"
exec "build-fuzz/fuzz/fuzz_$target" -runs="$runs" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/fuzz/ "$@" "$found" "fuzz/corpus/$target"
