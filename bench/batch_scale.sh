#!/usr/bin/env bash
# Section 12 of bench/README.md: kx7resp-tool generate --batch of 10,000, 100,000 and
# 1,000,000 rows with five settings each, beside the plain C floor writing the same bytes to
# the same number of files: time and peak memory against rows on a tmpfs, drawn with gnuplot
# into bench/batch_scale.png, and the million rows once more on the build tree's disk.
# bench/run.sh sources it and calls batch_scale_figures; run alone, it builds what it needs
# in build-bench/, prints the figures and rewrites section 12 of bench/README.md from
# bench/README.in.md.
# Usage: bench/batch_scale.sh [RUNS]   (RUNS: runs of each program at each size, 3 unless given)

# The section's figures, by their names in bench/README.in.md.
batch_scale_vars=(scale_tmpfs scale_disk scale_runs scale_csv_bytes scale_file_bytes
  scale_10k_tool scale_10k_floor scale_10k_ratio scale_10k_rss scale_10k_floor_rss
  scale_100k_tool scale_100k_floor scale_100k_ratio scale_100k_rss scale_100k_floor_rss
  scale_100k_verdict scale_1m_tool scale_1m_floor scale_1m_ratio scale_1m_rss scale_1m_floor_rss
  scale_disk_tool scale_disk_floor scale_disk_ratio scale_disk_rss scale_disk_verdict
  scale_rss_verdict scale_row_bytes_small scale_row_bytes_large scale_us_small scale_us_large)

# The batch file of section 8 at any size: every product in turn, with components, a
# directory of its own, both options and five parameter columns, each row's values its own.
batch_scale_csv() {
  awk -v n="$1" 'BEGIN {
    print "file,product,components,directory,update_config,backup,DIAGLEVEL,DIAGPATH,DIR_CACHE,NNAME,TP_MON_NAME"
    split("hubprod loneprod kitprod consoleprod gateloneprod gatefleetprod reachprod", product, " ")
    split("lenscomp;guidecomp;codesetacomp|toolboxcomp;gaugecomp|lenscomp|guidecomp;lenscomp||" \
          "relaycomp;toolboxcomp|guidecomp", components, "|")
    for (i = 0; i < n; i++) {
      k = i % 7 + 1
      printf "ws%07d.rsp,%s,%s,D:\\KX7\\WS%07d,%s,%s,%d,C:\\LOGS\\WS%07d,%s,W%07d,T%07d\n", i,
        product[k], components[k], i, (i % 3 ? "yes" : "no"), (i % 2 ? "yes" : ""), i % 5, i,
        (i % 2 ? "yes" : "no"), i, i
    }
  }'
}

# One run of a command: "milliseconds peak-kB" on standard output. The output directory is
# emptied first, and flushed where it lies on a disk, so that no run pays for the last one's
# removals.
batch_scale_run() {
  local out=$1 flush=$2
  shift 2
  rm -rf "$out" && mkdir "$out"
  [ "$flush" = yes ] && sync
  local start=${EPOCHREALTIME/[^0-9]/}
  /usr/bin/time -f %M -o "$out.rss" "$@" >/dev/null || exit 1
  local end=${EPOCHREALTIME/[^0-9]/}
  awk -v a="$start" -v b="$end" -v rss="$(cat "$out.rss")" 'BEGIN { printf "%.1f %d\n", (b - a) / 1000, rss }'
}

# batch_scale_measure PREFIX ROWS PLACE RUNS FLUSH: the tool and the floor taking turns, RUNS
# runs each after one that warms the caches; the best time of each (noise only adds time),
# and the largest peak memory. Sets PREFIX_tool, PREFIX_floor, PREFIX_ratio, PREFIX_rss,
# PREFIX_floor_rss.
batch_scale_measure() {
  local prefix=$1 rows=$2 place=$3 runs=$4 flush=$5
  local dir
  dir=$(mktemp -d "$place/kx7-scale.XXXXXX")
  batch_scale_csv "$rows" >"$dir/machines.csv"
  mkdir "$dir/reference"
  "$tool" generate --batch "$dir/machines.csv" --output-dir "$dir/reference" >/dev/null
  "$floor" pack "$dir/reference" "$dir/pack"
  if [ "$rows" = 100000 ]; then
    scale_csv_bytes=$(stat -c %s "$dir/machines.csv")
    scale_file_bytes=$(stat -c %s "$dir/pack")
  fi
  rm -rf "$dir/reference"
  local i tool_runs="" floor_runs=""
  for i in $(seq $((runs + 1))); do
    local t f
    t=$(batch_scale_run "$dir/out" "$flush" "$tool" generate --batch "$dir/machines.csv" --output-dir "$dir/out")
    [ "$(ls -U "$dir/out" | wc -l)" = "$rows" ] || { echo "the tool wrote another number of files" >&2; exit 1; }
    f=$(batch_scale_run "$dir/out" "$flush" "$floor" write "$dir/pack" "$dir/out")
    if [ "$i" -gt 1 ]; then
      tool_runs+="$t"$'\n'
      floor_runs+="$f"$'\n'
    fi
  done
  rm -rf "$dir"
  local best='NF { if (!n++ || $1 < t) t = $1; if ($2 > m) m = $2 } END { printf "%s %s", t, m }'
  local tool_best floor_best
  read -r tool_best tool_rss <<<"$(awk "$best" <<<"$tool_runs")"
  read -r floor_best floor_rss <<<"$(awk "$best" <<<"$floor_runs")"
  printf -v "${prefix}_tool" '%s' "$tool_best"
  printf -v "${prefix}_floor" '%s' "$floor_best"
  printf -v "${prefix}_ratio" '%s' "$(awk -v a="$tool_best" -v b="$floor_best" 'BEGIN { printf "%.2f", a / b }')"
  printf -v "${prefix}_rss" '%s' "$tool_rss"
  printf -v "${prefix}_floor_rss" '%s' "$floor_rss"
}

# batch_scale_figures BUILD WORK RUNS: sets every variable of batch_scale_vars and draws
# bench/batch_scale.png.
batch_scale_figures() {
  local build=$1 work=$2 runs=$3
  local tool="$build/kx7resp-tool" floor="$build/bench/tool_batch_floor"
  scale_runs=$runs
  # The tmpfs: /dev/shm, where no disk's sync hides what the batch itself costs.
  scale_tmpfs=/dev/shm
  scale_disk=$(df -h --output=source,fstype "$PWD/$build" | tail -1 | awk '{ print $1 " (" $2 ")" }')
  batch_scale_measure scale_10k 10000 "$scale_tmpfs" "$runs" no
  batch_scale_measure scale_100k 100000 "$scale_tmpfs" "$runs" no
  batch_scale_measure scale_1m 1000000 "$scale_tmpfs" "$runs" no
  batch_scale_measure scale_disk 1000000 "$PWD/$build" "$runs" yes
  scale_100k_verdict=$(awk -v r="$scale_100k_ratio" 'BEGIN { print (r <= 2.5 ? "met" : "missed") }')
  scale_disk_verdict=$(awk -v r="$scale_disk_ratio" 'BEGIN { print (r <= 2 ? "met" : "missed") }')
  scale_rss_verdict=$(awk -v a="$scale_disk_rss" -v b="$scale_1m_rss" \
    'BEGIN { print ((a > b ? a : b) <= 300 * 1000 ? "met" : "missed") }')
  # What each row costs beyond the first ones: memory and time between the sizes.
  scale_row_bytes_small=$(awk -v a="$scale_10k_rss" -v b="$scale_100k_rss" 'BEGIN { printf "%d", (b - a) * 1024 / 90000 }')
  scale_row_bytes_large=$(awk -v a="$scale_100k_rss" -v b="$scale_1m_rss" 'BEGIN { printf "%d", (b - a) * 1024 / 900000 }')
  scale_us_small=$(awk -v a="$scale_10k_tool" -v b="$scale_100k_tool" 'BEGIN { printf "%.1f", (b - a) * 1000 / 90000 }')
  scale_us_large=$(awk -v a="$scale_100k_tool" -v b="$scale_1m_tool" 'BEGIN { printf "%.1f", (b - a) * 1000 / 900000 }')
  {
    echo "10000 $scale_10k_tool $scale_10k_floor $scale_10k_rss $scale_10k_floor_rss"
    echo "100000 $scale_100k_tool $scale_100k_floor $scale_100k_rss $scale_100k_floor_rss"
    echo "1000000 $scale_1m_tool $scale_1m_floor $scale_1m_rss $scale_1m_floor_rss"
  } >"$work/scale.dat"
  gnuplot <<EOF
set terminal pngcairo size 900,460 font "DejaVu Sans,10"
set output "bench/batch_scale.png"
set multiplot layout 1,2 title "kx7resp-tool generate --batch, five settings a row, on a tmpfs (best of $runs runs)"
set logscale xy
set grid
set key top left
set xlabel "rows"
set format x "%.0s%c"
set xtics ("10k" 10000, "100k" 100000, "1M" 1000000)
set xrange [5000:2000000]
set ylabel "seconds"
plot "$work/scale.dat" using 1:(\$2/1000) with linespoints lw 2 pt 7 title "kx7resp-tool", \
     "" using 1:(\$3/1000) with linespoints lw 2 pt 5 title "plain C floor, same bytes"
set ylabel "peak memory, MB"
plot "$work/scale.dat" using 1:(\$4/1000) with linespoints lw 2 pt 7 title "kx7resp-tool", \
     300 with lines dt 2 lc rgb "red" title "300 MB", \
     "" using 1:(\$5/1000) with linespoints lw 2 pt 5 title "plain C floor (holds every file's bytes)"
unset multiplot
EOF
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  source "$(dirname "$0")/alone.sh"
  batch_scale_figures "$build" "$work" "${1:-3}"
  for name in "${batch_scale_vars[@]}"; do
    echo "$name=${!name}"
  done
  # Section 12 of bench/README.md anew, the rest as the last full run left it.
  export "${batch_scale_vars[@]}"
  section=$(awk '/^## 12\./ { on = 1 } on && /^## / && !/^## 12\./ { on = 0 } on' bench/README.in.md |
    envsubst "$(printf '${%s} ' "${batch_scale_vars[@]}")")
  # And its rows of the table at the top, at the table's end.
  rows=$(grep -F '${scale_' bench/README.in.md | grep '^| `generate --batch`' |
    envsubst "$(printf '${%s} ' "${batch_scale_vars[@]}")")
  awk -v section="$section" -v rows="$rows" '
    /^\| `generate --batch` of 1?[0,]+ rows/ { next }
    /^\| figure \|/ { table = 1 }
    table && /^$/ { print rows; table = 0 }
    /^## 12\./ { print section; skip = 1; next }
    skip && /^## / { skip = 0 }
    !skip' bench/README.md >"$work/README.md"
  cp "$work/README.md" bench/README.md
  echo "wrote section 12 of bench/README.md"
fi
