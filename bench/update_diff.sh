#!/usr/bin/env bash
# Sections 9 and 10 of bench/README.md: kx7resp-tool update over 10,000 response files beside a
# plain C floor that reads, writes and syncs the same files, and kx7resp-tool diff of two
# files beside /bin/true. bench/run.sh sources it and calls update_diff_figures; run alone,
# it builds what it needs in build-bench/ and prints the figures.
# Usage: bench/update_diff.sh [RUNS]   (RUNS: runs of the update and its floor, 15 unless given)

# update_diff_figures BUILD WORK RUNS: sets update_files, update_bytes, update_best,
# update_floor_best, update_ratio, update_verdict, update_ms, update_floor_ms,
# update_median_ratio, update_hf, update_floor_hf, update_hf_ratio,
# update_calls, update_floor_calls, diff_tool, diff_true, diff_ratio, diff_tool_min,
# diff_true_min, diff_min_ratio, diff_verdict.
update_diff_figures() {
  local build=$1 work=$2 runs=$3
  local tool="$build/kx7resp-tool" floor="$build/bench/tool_batch_floor"
  # On the build's own file system, so that the sync reaches a disk.
  local dir
  dir=$(mktemp -d "$PWD/$build/update.XXXXXX")
  update_files=10000
  # Every product in turn, with components, a directory of its own and both options, as the
  # batch of section 5 makes them.
  awk -v n="$update_files" 'BEGIN {
    print "file,product,components,directory,update_config,backup"
    split("hubprod loneprod kitprod consoleprod gateloneprod gatefleetprod reachprod", product, " ")
    split("lenscomp;guidecomp;codesetacomp|toolboxcomp;gaugecomp|lenscomp|guidecomp;lenscomp||" \
          "relaycomp;toolboxcomp|guidecomp", components, "|")
    for (i = 0; i < n; i++) {
      k = i % 7 + 1
      printf "ws%05d.rsp,%s,%s,D:\\KX7\\WS%05d,%s,%s\n", i, product[k], components[k], i,
        (i % 3 ? "yes" : "no"), (i % 2 ? "yes" : "")
    }
  }' >"$dir/machines.csv"
  mkdir "$dir/old" "$dir/new"
  "$tool" generate --batch "$dir/machines.csv" --output-dir "$dir/old"
  cp -a "$dir/old/." "$dir/new/"
  "$tool" update "$dir/new"/*.rsp --set DIAGLEVEL=2 >/dev/null
  "$floor" pack "$dir/new" "$dir/pack"
  update_bytes=$(cat "$dir/new"/*.rsp | wc -c)
  # Each run starts from the old files, copied afresh and flushed; the two take turns, and
  # each must leave the new files.
  update_fresh() { rm -rf "$dir/work" && cp -a "$dir/old" "$dir/work" && sync; }
  # EPOCHREALTIME in microseconds: without its decimal point, which follows the locale.
  update_elapsed_ms() {
    local start=${EPOCHREALTIME/[^0-9]/}
    "$@" >/dev/null || exit 1
    local end=${EPOCHREALTIME/[^0-9]/}
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) / 1000 }'
  }
  update_median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
  }
  local i tool_ms floor_ms
  : >"$work/update.runs"
  : >"$work/update_floor.runs"
  for i in $(seq $((runs + 2))); do
    update_fresh
    tool_ms=$(update_elapsed_ms "$tool" update "$dir/work"/*.rsp --set DIAGLEVEL=2)
    diff -r "$dir/new" "$dir/work" >/dev/null || { echo "the update wrote other bytes" >&2; exit 1; }
    update_fresh
    floor_ms=$(update_elapsed_ms "$floor" update "$dir/pack" "$dir/work")
    diff -r "$dir/new" "$dir/work" >/dev/null || { echo "the floor wrote other bytes" >&2; exit 1; }
    if [ "$i" -gt 2 ]; then  # the first two warm the caches
      echo "$tool_ms" >>"$work/update.runs"
      echo "$floor_ms" >>"$work/update_floor.runs"
    fi
  done
  # The sync of this shared disk swings tenfold from run to run, and noise only adds time: the
  # best run of each is the figure, the medians are shown beside it.
  update_ms=$(update_median <"$work/update.runs")
  update_floor_ms=$(update_median <"$work/update_floor.runs")
  update_best=$(sort -n "$work/update.runs" | head -1)
  update_floor_best=$(sort -n "$work/update_floor.runs" | head -1)
  update_ratio=$(awk -v a="$update_best" -v b="$update_floor_best" 'BEGIN { printf "%.2f", a / b }')
  update_median_ratio=$(awk -v a="$update_ms" -v b="$update_floor_ms" 'BEGIN { printf "%.2f", a / b }')
  update_verdict=$(awk -v r="$update_ratio" 'BEGIN { print (r <= 2.5 ? "met" : "missed") }')
  # hyperfine over the same commands, one after the other, as a cross-check.
  hyperfine --warmup 1 --runs "$runs" --export-csv "$work/update.csv" \
    --prepare "sh -c 'rm -rf $dir/work && cp -a $dir/old $dir/work && sync'" \
    -n update "sh -c '$tool update $dir/work/*.rsp --set DIAGLEVEL=2 >/dev/null'" \
    -n floor "$floor update $dir/pack $dir/work" >/dev/null
  update_hf=$(awk -F, '$1 == "update" { printf "%.1f", $4 * 1000 }' "$work/update.csv")
  update_floor_hf=$(awk -F, '$1 == "floor" { printf "%.1f", $4 * 1000 }' "$work/update.csv")
  update_hf_ratio=$(awk -v a="$update_hf" -v b="$update_floor_hf" 'BEGIN { printf "%.2f", a / b }')
  # What each does, in system calls.
  local calls='$NF ~ /^(openat|read|write|close|newfstatat|renameat2|unlinkat|fchmod|syncfs|fsync)$/ {
      printf "%s%s %s", sep, $NF, $4; sep = ", " }'
  update_fresh
  update_calls=$(strace -c -o /dev/stdout "$tool" update "$dir/work"/*.rsp --set DIAGLEVEL=2 |
    awk "$calls")
  update_fresh
  update_floor_calls=$(strace -c -o /dev/stdout "$floor" update "$dir/pack" "$dir/work" |
    awk "$calls")

  # diff of two files: a hub file and its update, which differ in one setting.
  local a="$dir/old/ws00000.rsp" b="$dir/new/ws00000.rsp"
  [ "$("$tool" diff "$a" "$b")" = "+ DIAGLEVEL 2" ] || { echo "diff found other differences" >&2; exit 1; }
  hyperfine -N -i --warmup 50 --runs 1000 --export-csv "$work/diff.csv" \
    -n true /bin/true -n diff "$tool diff $a $b" >/dev/null
  diff_column() { awk -F, -v n="$1" -v c="$2" '$1 == n { printf "%.2f", $c * 1000 }' "$work/diff.csv"; }
  diff_tool=$(diff_column diff 4) diff_true=$(diff_column true 4)
  diff_tool_min=$(diff_column diff 7) diff_true_min=$(diff_column true 7)
  diff_ratio=$(awk -v a="$diff_tool" -v b="$diff_true" 'BEGIN { printf "%.2f", a / b }')
  diff_min_ratio=$(awk -v a="$diff_tool_min" -v b="$diff_true_min" 'BEGIN { printf "%.2f", a / b }')
  diff_verdict=$(awk -v r="$diff_ratio" 'BEGIN { print (r <= 3 ? "met" : "missed") }')
  rm -rf "$dir"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  source "$(dirname "$0")/alone.sh"
  update_diff_figures "$build" "$work" "${1:-15}"
  echo "update of $update_files files ($update_bytes bytes): best $update_best ms against" \
    "$update_floor_best ms ($update_ratio, $update_verdict); medians $update_ms against" \
    "$update_floor_ms ms ($update_median_ratio); hyperfine $update_hf against $update_floor_hf ms" \
    "($update_hf_ratio)"
  echo "  calls: $update_calls"
  echo "  floor: $update_floor_calls"
  echo "diff of two files: $diff_tool ms against /bin/true $diff_true ms ($diff_ratio, $diff_verdict;" \
    "fastest $diff_tool_min against $diff_true_min ms, $diff_min_ratio)"
fi
