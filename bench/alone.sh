# For a section's script run alone (bench/update_diff.sh, bench/batch_scale.sh): from the
# source tree's top, with the packages a benchmark needs, the tool and the batch floor built
# in Release into build-bench/ (as bench/run.sh builds them), and a work folder that goes at
# the end. Sets build and work; the caller has set -euo pipefail.
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/ensure-deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX7_BUILD_BENCH=ON \
  -DKX7_BUILD_TESTS=OFF -DKX7_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j2 --target kx7resp-tool tool_batch_floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
