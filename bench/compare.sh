#!/usr/bin/env bash
# The composer's and the checker's figures of an earlier commit beside those of the working
# tree, in one run, the two taking turns so that a change in the machine's load meets both:
#   1. composing the largest response file (writer_bench, CPU time of BM_ComposeLargestResponseFile);
#   2. kx7resp-tool check of 10,000 response files (hyperfine, the files in the page cache).
# Each figure is the best of ROUNDS rounds. The earlier commit is built in a temporary git
# worktree in Release, without warnings as errors (an older tree may trip a warning of -O3).
# Usage: bench/compare.sh COMMIT [ROUNDS]   (ROUNDS 10 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:?usage: bench/compare.sh COMMIT [ROUNDS]}
rounds=${2:-10}
work=$(mktemp -d)
before=$work/before
cleanup() {
  git worktree remove --force "$before" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
git worktree add --quiet --detach "$before" "$commit"

build() {
  cmake -S "$1" -B "$1/build-compare" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX7_BUILD_BENCH=ON \
    -DKX7_BUILD_TESTS=OFF -DKX7_BUILD_GUI=OFF -DKX7_WARNINGS_AS_ERRORS=OFF >/dev/null
  cmake --build "$1/build-compare" --target kx7resp-tool writer_bench make_response_files >/dev/null
}
build "$before"
build "$PWD"
mkdir "$work/rsp"
"$PWD/build-compare/bench/make_response_files" "$work/rsp" 10000
# Both must find nothing in them, or the figures measure other work.
for tree in "$before" "$PWD"; do
  "$tree/build-compare/kx7resp-tool" check "$work"/rsp/* >/dev/null ||
    { echo "$tree: the files have findings" >&2; exit 1; }
done

compose_ns() {
  "$1/build-compare/bench/writer_bench" --benchmark_filter=BM_ComposeLargestResponseFile \
    --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 == "\"BM_ComposeLargestResponseFile\"" { printf "%.0f\n", $4 }'
}
# The median of one hyperfine run of 10, in ms, as bench/run.sh runs it (through the shell,
# which expands the names).
check_ms() {
  hyperfine --warmup 2 --runs 10 --export-csv "$work/check.csv" \
    "$1/build-compare/kx7resp-tool check $work/rsp/*" >/dev/null 2>&1
  awk -F, 'NR == 2 { printf "%.1f\n", $4 * 1000 }' "$work/check.csv"
}
min() { sort -n | head -1; }
for _ in $(seq "$rounds"); do
  for side in before after; do
    tree=$([ "$side" = before ] && echo "$before" || echo "$PWD")
    compose_ns "$tree" >>"$work/compose.$side"
    check_ms "$tree" >>"$work/check.$side"
  done
done
echo "| figure (best of $rounds rounds, taking turns) | $commit | working tree |"
echo "|---|---|---|"
echo "| composing the largest response file, CPU time | $(min <"$work/compose.before") ns | $(min <"$work/compose.after") ns |"
echo "| \`kx7resp-tool check\` of 10000 response files, median of 10 | $(min <"$work/check.before") ms | $(min <"$work/check.after") ms |"
