#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/, runs them and writes the figures with
# the date and the machine into bench/README.md:
#   1. writing the largest response file into memory, beside a copy of the same bytes;
#   2. the system calls of one save, counted with strace;
#   3. start-up to the dialog shown and back to exit under Xvfb, and peak memory, beside an
#      empty Qt dialog of the same size;
#   4. kx7resp-tool check over 10,000 response files, beside cat of the same files.
# Usage: bench/run.sh [RUNS]   (RUNS: start-up runs per program, 100 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev "${BENCH_PACKAGES[@]}"
runs=${1:-100}

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX7_BUILD_BENCH=ON \
  -DKX7_BUILD_TESTS=OFF -DKX7_BUILD_GUI=ON >/dev/null
cmake --build "$build" -j2
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
within() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "missed") }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "== 1. writer"
"$build/bench/writer_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$work/writer.csv" 2>/dev/null
cpu_median() { awk -F, -v n="\"$1_median\"" '$1 == n { print $4 }' "$work/writer.csv"; }
write_ns=$(printf '%.0f' "$(cpu_median BM_WriteLargestResponseFile)")
copy_ns=$(printf '%.1f' "$(cpu_median BM_CopyOfTheSameBytes)")
file_bytes=$(awk -F, '$1 == "\"BM_CopyOfTheSameBytes_median\"" { print $NF }' "$work/writer.csv")
write_ratio=$(ratio "$write_ns" "$copy_ns")
echo "write $write_ns ns, copy $copy_ns ns, ratio $write_ratio"

echo "== 2. system calls of one save"
syscall_rows=$(bench/syscalls.sh "$build/bench/save_driver" tests/data/hub-everything.rsp) &&
  syscall_status=met || syscall_status=missed
echo "$syscall_rows"

echo "== 3. start-up under Xvfb"
title="ORV KX7 Create Installation Response File"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
show_close="$build/bench/x_show_close"

# The program once, for the size of its dialog; the floor shows an empty dialog of that size.
# A second reference shows one label in it, for what any dialog with text pays for fonts.
first=$("$show_close" "$title" "$build/kx7resp")
width=$(sed 's/.*width=\([0-9]*\).*/\1/' <<<"$first")
height=$(sed 's/.*height=\([0-9]*\).*/\1/' <<<"$first")
program_cmd="$show_close '$title' $build/kx7resp"
floor_cmd="$show_close '$title' $build/bench/floor_dialog '$title' $width $height"
text_cmd="$floor_cmd Product:"
# Start-up time and peak memory, with the three programs taking turns so that a change in
# the machine's load meets all of them alike; the helper's own clock, and wait4's figures.
for _ in $(seq 5); do
  eval "$program_cmd" >/dev/null
  eval "$floor_cmd" >/dev/null
done
for _ in $(seq "$runs"); do
  eval "$program_cmd" >>"$work/program.runs"
  eval "$floor_cmd" >>"$work/floor.runs"
  eval "$text_cmd" >>"$work/text.runs"
done
field() { sed "s/.*$1=\([0-9]*\).*/\1/" "$work/$2.runs" | median; }
ms() { awk -v us="$(field "$1" "$2")" 'BEGIN { printf "%.1f", us / 1000 }'; }
program_shown=$(ms shown_us program) floor_shown=$(ms shown_us floor) text_shown=$(ms shown_us text)
program_exit=$(ms exit_us program) floor_exit=$(ms exit_us floor) text_exit=$(ms exit_us text)
program_cpu=$(ms cpu_us program) floor_cpu=$(ms cpu_us floor) text_cpu=$(ms cpu_us text)
program_rss=$(field maxrss_kb program) floor_rss=$(field maxrss_kb floor)
text_rss=$(field maxrss_kb text)
startup_ratio=$(ratio "$program_exit" "$floor_exit")
cpu_ratio=$(ratio "$program_cpu" "$floor_cpu")
rss_ratio=$(ratio "$program_rss" "$floor_rss")

# hyperfine over the same commands, one program after the other, as a cross-check.
hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/startup.csv" \
  -n kx7resp "$program_cmd" -n floor "$floor_cmd" -n text "$text_cmd"
hyperfine_median() { awk -F, -v n="$1" '$1 == n { printf "%.1f", $4 * 1000 }' "$work/startup.csv"; }
program_hf=$(hyperfine_median kx7resp)
floor_hf=$(hyperfine_median floor)
text_hf=$(hyperfine_median text)
hf_ratio=$(ratio "$program_hf" "$floor_hf")
echo "start-up $program_exit ms against $floor_exit ms ($startup_ratio; hyperfine $hf_ratio);" \
  "peak memory $program_rss kB against $floor_rss kB ($rss_ratio)"

echo "== 4. checking 10,000 response files"
check_files=10000
mkdir "$work/rsp"
"$build/bench/make_response_files" "$work/rsp" "$check_files"
# The tool must find nothing in them, or the figure measures the wrong work.
check_output=$("$build/kx7resp-tool" check "$work/rsp"/*) && check_clean=yes || check_clean=no
[ "$check_output" = "checked $check_files files: no errors or warnings" ] || check_clean=no
check_cmd="$build/kx7resp-tool check $work/rsp/*"
cat_cmd="cat $work/rsp/* >/dev/null"
hyperfine --warmup 3 --runs 30 --export-csv "$work/check.csv" \
  -n check "$check_cmd" -n cat "$cat_cmd"
check_column() { awk -F, -v n="$1" -v c="$2" '$1 == n { printf "%.1f", $c * 1000 }' "$work/check.csv"; }
check_ms=$(check_column check 4) cat_ms=$(check_column cat 4)
check_user=$(check_column check 5) check_system=$(check_column check 6)
cat_user=$(check_column cat 5) cat_system=$(check_column cat 6)
check_ratio=$(ratio "$check_ms" "$cat_ms")
check_per_file=$(awk -v ms="$check_ms" -v n="$check_files" 'BEGIN { printf "%.1f", ms * 1000 / n }')
check_bytes=$(cat "$work/rsp"/* | wc -c)
check_verdict=$(within "$check_ratio" 3)
[ "$check_clean" = yes ] || check_verdict="missed (the files had findings)"
echo "check $check_ms ms, cat $cat_ms ms, ratio $check_ratio"

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
system=$(. /etc/os-release && echo "$PRETTY_NAME")
commit=$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!bench/README.md' || echo "+changes")

vars=(date cores cpu memory system kernel commit runs width height
  write_ns copy_ns file_bytes write_ratio write_verdict syscall_rows syscall_status
  program_shown floor_shown text_shown program_exit floor_exit text_exit startup_ratio
  startup_verdict program_cpu floor_cpu text_cpu cpu_ratio program_hf floor_hf text_hf hf_ratio
  program_rss floor_rss text_rss rss_ratio rss_verdict
  check_files check_ms cat_ms check_user check_system cat_user cat_system check_ratio
  check_per_file check_bytes check_verdict)
write_verdict=$(within "$write_ratio" 20)
startup_verdict=$(within "$startup_ratio" 1.2)
rss_verdict=$(within "$rss_ratio" 1.15)
date=$(date -u '+%Y-%m-%d %H:%M UTC')
cores=$(nproc)
kernel=$(uname -r)
export "${vars[@]}"
envsubst "$(printf '${%s} ' "${vars[@]}")" <bench/README.in.md >bench/README.md
echo "wrote bench/README.md"
