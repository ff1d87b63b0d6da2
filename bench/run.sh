#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/, runs them and writes the figures with
# the date and the machine into bench/README.md:
#   1. composing the largest response file, beside a copy of the same bytes;
#   2. the system calls of one save, counted with strace;
#   3. start-up to the dialog shown and back to exit under Xvfb, and peak memory, beside an
#      empty Qt dialog of the same size;
#   4. a batch of 10,000 response files saved through the file layer, beside plain C calls;
#   5. kx7resp-tool writing a batch of 10,000 files from a CSV file, beside a plain C floor that
#      writes the same bytes;
#   6. kx7resp-tool writing one file to standard output, process start to exit, beside
#      /bin/true;
#   7. kx7resp-tool check over 10,000 response files, beside cat of the same files;
#   8. the batch of 5 again with five settings in each row, from columns of the CSV file;
#   9. kx7resp-tool update over 10,000 response files, beside a plain C floor that reads,
#      writes and syncs the same files (bench/update_diff.sh);
#  10. kx7resp-tool diff of two files, process start to exit, beside /bin/true (the same);
#  11. kx7resp-tool lsp: from a change of a 2,000-line file to its diagnostics, beside an echo
#      server with the same framing and the same message size;
#  12. kx7resp-tool generate --batch of 10,000, 100,000 and 1,000,000 rows with five settings
#      each, on a tmpfs and the million on the disk, beside the plain C floor, with a plot of
#      time and peak memory against rows (bench/batch_scale.sh).
# Usage: bench/run.sh [RUNS]   (RUNS: start-up runs per program, 100 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" libgtest-dev "${BENCH_PACKAGES[@]}"
runs=${1:-100}
batch_files=10000
batch_runs=15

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

echo "== 1. composing"
"$build/bench/writer_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$work/writer.csv" 2>/dev/null
cpu_median() { awk -F, -v n="\"$1_median\"" '$1 == n { print $4 }' "$work/writer.csv"; }
write_ns=$(printf '%.0f' "$(cpu_median BM_ComposeLargestResponseFile)")
copy_ns=$(printf '%.1f' "$(cpu_median BM_CopyOfTheSameBytes)")
file_bytes=$(awk -F, '$1 == "\"BM_CopyOfTheSameBytes_median\"" { print $NF }' "$work/writer.csv")
write_ratio=$(ratio "$write_ns" "$copy_ns")
echo "compose $write_ns ns, copy $copy_ns ns, ratio $write_ratio"

echo "== 2. system calls of one save"
syscall_rows=$(bench/syscalls.sh "$build/bench/save_driver" tests/data/hub-everything.rsp) &&
  syscall_status=met || syscall_status=missed
echo "$syscall_rows"

echo "== 3. start-up under Xvfb"
title="ORV KX7 Create Installation Response File"
exec 3>"$work/display"
# -noreset: a server that resets when its last client goes refuses, now and then, the next
# program that connects during the reset.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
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

kill "$xvfb_pid" 2>/dev/null
xvfb_pid=

echo "== 4. a batch of $batch_files files"
# Into a folder of the build tree, on the disk rather than a tmpfs, emptied and flushed before
# every run; the two programs take turns, and hyperfine runs them once more as a cross-check.
batch_dir="$PWD/$build/batch-out"
golden=tests/data/hub-everything.rsp
batch_cmd="$build/bench/batch_save $batch_dir $batch_files $golden"
batch_floor_cmd="$build/bench/batch_floor $batch_dir $batch_files $golden"
now_us() { echo $(($(date +%s%N) / 1000)); }
timed_run() {
  rm -rf "$batch_dir"
  sync
  local start
  start=$(now_us)
  eval "$1" >/dev/null
  echo $(($(now_us) - start))
}
for _ in $(seq "$batch_runs"); do
  timed_run "$batch_cmd" >>"$work/batch.runs"
  timed_run "$batch_floor_cmd" >>"$work/batch_floor.runs"
done
if [ "$(ls "$batch_dir" | wc -l)" != "$batch_files" ] || ! cmp -s "$batch_dir/host00000.rsp" "$golden"; then
  echo "the batch did not leave $batch_files copies of $golden" >&2
  exit 1
fi
runs_ms() { median <"$work/$1.runs" | awk '{ printf "%.1f", $1 / 1000 }'; }
batch_ms=$(runs_ms batch) batch_floor_ms=$(runs_ms batch_floor)
batch_ratio=$(ratio "$batch_ms" "$batch_floor_ms")
hyperfine -N --warmup 1 --runs "$batch_runs" --prepare "sh -c 'rm -rf $batch_dir && sync'" \
  --export-csv "$work/batch.csv" -n batch "$batch_cmd" -n floor "$batch_floor_cmd"
batch_hf=$(awk -F, '$1 == "batch" { printf "%.1f", $4 * 1000 }' "$work/batch.csv")
batch_floor_hf=$(awk -F, '$1 == "floor" { printf "%.1f", $4 * 1000 }' "$work/batch.csv")
batch_hf_ratio=$(ratio "$batch_hf" "$batch_floor_hf")
rm -rf "$batch_dir"
echo "batch $batch_ms ms against $batch_floor_ms ms ($batch_ratio; hyperfine $batch_hf_ratio)"

echo "== 5. kx7resp-tool: a batch of 10,000 files"
tool="$build/kx7resp-tool"
tool_floor="$build/bench/tool_batch_floor"
# On the build's own file system, so that the sync at the end reaches a disk.
tool_batch_dir=$(mktemp -d "$PWD/$build/tool-batch.XXXXXX")
trap 'cleanup; rm -rf "$tool_batch_dir"' EXIT
tool_batch_files=10000
# Every product in turn, with their components, a directory of their own and both options;
# with "settings", five parameter columns more, each row's values its own (DIR_CACHE in small
# letters, which the tool writes as the description spells it).
make_batch_csv() {
  awk -v n="$tool_batch_files" -v settings="$1" 'BEGIN {
    printf "file,product,components,directory,update_config,backup"
    if (settings) printf ",DIAGLEVEL,DIAGPATH,DIR_CACHE,NNAME,TP_MON_NAME"
    printf "\n"
    split("hubprod loneprod kitprod consoleprod gateloneprod gatefleetprod reachprod", product, " ")
    split("lenscomp;guidecomp;codesetacomp|toolboxcomp;gaugecomp|lenscomp|guidecomp;lenscomp||" \
          "relaycomp;toolboxcomp|guidecomp", components, "|")
    for (i = 0; i < n; i++) {
      k = i % 7 + 1
      printf "ws%05d.rsp,%s,%s,D:\\KX7\\WS%05d,%s,%s", i, product[k], components[k], i,
        (i % 3 ? "yes" : "no"), (i % 2 ? "yes" : "")
      if (settings) printf ",%d,C:\\LOGS\\WS%05d,%s,WS%05d,TPM%05d", i % 5, i, (i % 2 ? "yes" : "no"), i, i
      printf "\n"
    }
  }'
}
# EPOCHREALTIME in microseconds: without its decimal point, which follows the locale.
elapsed_ms() {
  local start=${EPOCHREALTIME/[^0-9]/}
  "$@" >/dev/null || exit 1
  local end=${EPOCHREALTIME/[^0-9]/}
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) / 1000 }'
}
# A column of hyperfine's CSV (command,mean,stddev,median,user,system,min,max) in ms.
csv_ms() {
  awk -F, -v file="$1" -v name="$2" -v column="$3" -v digits="$4" '
    NR == 1 { for (i = 1; i <= NF; i++) at[$i] = i; next }
    $1 == name { printf "%.*f", digits, $at[column] * 1000 }' "$1"
}
# The tool's batch of CSV beside the floor writing the same bytes; the figures go to variables
# whose names start with TOOL (the tool's) and FLOOR (the floor's).
measure_tool_batch() {
  local TOOL=$1 FLOOR=$2 csv=$3 dir=$tool_batch_dir/$1
  mkdir -p "$dir/reference"
  "$tool" generate --batch "$csv" --output-dir "$dir/reference"
  "$tool_floor" pack "$dir/reference" "$dir/pack"
  printf -v "${TOOL}_bytes" '%s' "$(stat -c %s "$dir/pack")"
  # The two take turns, run after run, so that a change in the machine's load meets both
  # alike; the clock is bash's own, read just before and after each program.
  local fresh="rm -rf $dir/out && mkdir $dir/out" i tool_ms floor_ms
  for i in $(seq $((batch_runs + 2))); do
    eval "$fresh"
    tool_ms=$(elapsed_ms "$tool" generate --batch "$csv" --output-dir "$dir/out")
    eval "$fresh"
    floor_ms=$(elapsed_ms "$tool_floor" write "$dir/pack" "$dir/out")
    if [ "$i" -gt 2 ]; then  # the first two warm the caches
      echo "$tool_ms" >>"$work/$TOOL.runs"
      echo "$floor_ms" >>"$work/$FLOOR.runs"
    fi
  done
  printf -v "${TOOL}_ms" '%s' "$(median <"$work/$TOOL.runs")"
  printf -v "${FLOOR}_ms" '%s' "$(median <"$work/$FLOOR.runs")"
  # hyperfine over the same commands, one program after the other, as a cross-check and for
  # the processor time.
  hyperfine --warmup 2 --runs "$batch_runs" --export-csv "$work/$TOOL.csv" --prepare "$fresh" \
    -n tool "$tool generate --batch $csv --output-dir $dir/out" \
    -n floor "$tool_floor write $dir/pack $dir/out"
  # Both write the reference's bytes, file for file.
  eval "$fresh" && "$tool_floor" write "$dir/pack" "$dir/out"
  diff -r "$dir/reference" "$dir/out" >/dev/null || { echo "the floor wrote other bytes" >&2; exit 1; }
  eval "$fresh" && "$tool" generate --batch "$csv" --output-dir "$dir/out"
  diff -r "$dir/reference" "$dir/out" >/dev/null || { echo "the tool wrote other bytes" >&2; exit 1; }
  printf -v "${TOOL}_hf" '%s' "$(csv_ms "$work/$TOOL.csv" tool median 1)"
  printf -v "${FLOOR}_hf" '%s' "$(csv_ms "$work/$TOOL.csv" floor median 1)"
  printf -v "${TOOL}_user" '%s' "$(csv_ms "$work/$TOOL.csv" tool user 1)"
  printf -v "${TOOL}_system" '%s' "$(csv_ms "$work/$TOOL.csv" tool system 1)"
  printf -v "${FLOOR}_user" '%s' "$(csv_ms "$work/$TOOL.csv" floor user 1)"
  printf -v "${FLOOR}_system" '%s' "$(csv_ms "$work/$TOOL.csv" floor system 1)"
  local hf=${TOOL}_hf floor_hf=${FLOOR}_hf measured=${TOOL}_ms floor=${FLOOR}_ms
  printf -v "${TOOL}_hf_ratio" '%s' "$(ratio "${!hf}" "${!floor_hf}")"
  printf -v "${TOOL}_ratio" '%s' "$(ratio "${!measured}" "${!floor}")"
  local measured_ratio=${TOOL}_ratio
  printf -v "${TOOL}_verdict" '%s' "$(within "${!measured_ratio}" 2)"
  # What each does per file.
  local calls='$NF ~ /^(openat|write|close|renameat2|newfstatat|syncfs|fsync|fchmod)$/ {
    printf "%s%s %s", sep, $NF, $4; sep = ", " }'
  eval "$fresh"
  printf -v "${TOOL}_calls" '%s' "$(strace -c -o /dev/stdout "$tool" generate --batch "$csv" \
    --output-dir "$dir/out" | awk "$calls")"
  eval "$fresh"
  printf -v "${FLOOR}_calls" '%s' "$(strace -c -o /dev/stdout "$tool_floor" write "$dir/pack" \
    "$dir/out" | awk "$calls")"
  rm -rf "$dir"
}
make_batch_csv "" >"$tool_batch_dir/machines.csv"
measure_tool_batch tool_batch tool_floor "$tool_batch_dir/machines.csv"
echo "batch $tool_batch_ms ms against $tool_floor_ms ms ($tool_batch_ratio)"

echo "== 6. kx7resp-tool: one file to standard output"
one_cmd="$tool generate --product hubprod --component lenscomp --component guidecomp -o -"
hyperfine -N --warmup 50 --runs 1000 --export-csv "$work/one.csv" \
  -n true /bin/true -n tool "$one_cmd"
one_tool=$(csv_ms "$work/one.csv" tool median 2)
one_true=$(csv_ms "$work/one.csv" true median 2)
one_tool_min=$(csv_ms "$work/one.csv" tool min 2)
one_true_min=$(csv_ms "$work/one.csv" true min 2)
one_ratio=$(ratio "$one_tool" "$one_true")
one_min_ratio=$(ratio "$one_tool_min" "$one_true_min")
one_verdict=$(within "$one_ratio" 3)
echo "one file $one_tool ms against /bin/true $one_true ms ($one_ratio)"

echo "== 7. checking 10,000 response files"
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

echo "== 8. kx7resp-tool: a batch of 10,000 files with five settings from its columns"
make_batch_csv settings >"$tool_batch_dir/settings.csv"
settings_csv_bytes=$(stat -c %s "$tool_batch_dir/settings.csv")
measure_tool_batch settings_batch settings_floor "$tool_batch_dir/settings.csv"
echo "batch with settings $settings_batch_ms ms against $settings_floor_ms ms ($settings_batch_ratio)"
echo "== 9. and 10. kx7resp-tool update over 10,000 files, and diff"
source bench/update_diff.sh
update_diff_figures "$build" "$work" "$batch_runs"
echo "update $update_best ms against $update_floor_best ms ($update_ratio); diff $diff_tool ms against $diff_true ms ($diff_ratio)"

echo "== 11. kx7resp-tool lsp: a change to its diagnostics"
lsp_rounds=500
"$build/bench/lsp_round_trip" "$build/kx7resp-tool" "$build/bench/lsp_echo_server" "$lsp_rounds" \
  tests/data/hub-everything.rsp >"$work/lsp.vars"
# shellcheck disable=SC1091
source "$work/lsp.vars"
lsp_full_ratio=$(ratio "$lsp_full_us" "$lsp_echo_full_us")
lsp_edit_ratio=$(ratio "$lsp_edit_us" "$lsp_echo_edit_us")
lsp_full_verdict=$(within "$lsp_full_ratio" 2)
lsp_edit_verdict=$(within "$lsp_edit_ratio" 2)
echo "whole text $lsp_full_us us against $lsp_echo_full_us us ($lsp_full_ratio);" \
  "one character $lsp_edit_us us against $lsp_echo_edit_us us ($lsp_edit_ratio)"

echo "== 12. kx7resp-tool: a batch of a million rows"
source bench/batch_scale.sh
batch_scale_figures "$build" "$work" 3
echo "a million rows on the disk $scale_disk_tool ms against $scale_disk_floor ms ($scale_disk_ratio), peak $scale_disk_rss kB"

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
system=$(. /etc/os-release && echo "$PRETTY_NAME")
commit=$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!bench/README.md' || echo "+changes")

vars=(date cores cpu memory system kernel commit runs width height
  write_ns copy_ns file_bytes write_ratio write_verdict syscall_rows syscall_status
  program_shown floor_shown text_shown program_exit floor_exit text_exit startup_ratio
  startup_verdict program_cpu floor_cpu text_cpu cpu_ratio program_hf floor_hf text_hf hf_ratio
  program_rss floor_rss text_rss rss_ratio rss_verdict batch_files batch_runs batch_ms
  batch_floor_ms batch_ratio batch_verdict batch_hf batch_floor_hf batch_hf_ratio
  tool_batch_files tool_batch_bytes tool_batch_ms tool_floor_ms tool_batch_hf tool_floor_hf
  tool_batch_hf_ratio tool_batch_user tool_batch_system tool_floor_user tool_floor_system
  tool_batch_ratio tool_batch_verdict tool_batch_calls tool_floor_calls one_tool one_true
  one_tool_min one_true_min one_ratio one_min_ratio one_verdict
  check_files check_ms cat_ms check_user check_system cat_user cat_system check_ratio
  check_per_file check_bytes check_verdict settings_csv_bytes settings_batch_bytes
  settings_batch_ms settings_floor_ms settings_batch_hf settings_floor_hf settings_batch_hf_ratio
  settings_batch_user settings_batch_system settings_floor_user settings_floor_system
  settings_batch_ratio settings_batch_verdict settings_batch_calls settings_floor_calls
  update_files update_bytes update_best update_floor_best update_ratio update_verdict update_ms
  update_floor_ms update_median_ratio update_hf
  update_floor_hf update_hf_ratio update_calls update_floor_calls diff_tool diff_true
  diff_ratio diff_tool_min diff_true_min diff_min_ratio diff_verdict
  lsp_rounds lsp_lines lsp_file_bytes lsp_full_bytes
  lsp_edit_bytes lsp_full_us lsp_echo_full_us lsp_edit_us lsp_echo_edit_us lsp_full_ratio
  lsp_edit_ratio lsp_full_verdict lsp_edit_verdict "${batch_scale_vars[@]}")
write_verdict=$(within "$write_ratio" 10)
startup_verdict=$(within "$startup_ratio" 1.2)
rss_verdict=$(within "$rss_ratio" 1.15)
batch_verdict=$(within "$batch_ratio" 2)
date=$(date -u '+%Y-%m-%d %H:%M UTC')
cores=$(nproc)
kernel=$(uname -r)
export "${vars[@]}"
envsubst "$(printf '${%s} ' "${vars[@]}")" <bench/README.in.md >bench/README.md
echo "wrote bench/README.md"
