#!/usr/bin/env bash
# Builds the benchmarks into build-bench, runs them on the demo databases
# (made once into build-bench/demo-cache) and prints the table, the ratio of the
# list refresh to the bare engine's floor, and the peak memory of a program
# holding the 100,000-contract list.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
mkdir -p "$build"
if ! KORVAN_BUILD=$build scripts/build.sh -DKORVAN_BENCH=ON -DKORVAN_TESTS=OFF >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "build failed (see $build/build.log)" >&2
  exit 1
fi
export QT_QPA_PLATFORM=offscreen
csv=$build/bench-results.csv
"$build/bench/korvan_bench" --benchmark_min_time=1 --benchmark_out="$csv" --benchmark_out_format=csv "$@"

# CPU time (column 4) of a benchmark by its name: steadier than wall time on a
# machine busy with other work, and both sides run on one thread.
ms() { awk -F, -v n="\"$1\"" '$1 == n { print $4 }' "$csv"; }
refresh=$(ms "refresh/list/100000")
floor=$(ms "floorRead/list/100000")
search=$(ms "refresh/search/100000")
floor_default=$(ms "floorReadDefault/search/100000")
first=$(ms "firstShow/100000")
reminders=$(ms "reminders/100000")
peak_kb=$(/usr/bin/time -v "$build/bench/korvan_bench_hold" 100000 2>&1 >/dev/null |
          awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
echo
# A line is left out when a filter skipped one of its benchmarks.
if [[ -n $refresh && -n $floor ]]; then
  awk -v r="$refresh" -v f="$floor" 'BEGIN { printf "refresh/floor ratio at 100000: %.2f\n", r / f }'
fi
if [[ -n $search && -n $floor_default ]]; then
  # The bare engine on its default page cache, against the program's own search refresh.
  awk -v s="$search" -v f="$floor_default" 'BEGIN { printf "search speed-up at 100000: %.1f\n", f / s }'
fi
if [[ -n $first ]]; then
  awk -v t="$first" 'BEGIN { printf "first show at 100000: %.2f s\n", t / 1000 }'
fi
if [[ -n $reminders ]]; then
  awk -v t="$reminders" 'BEGIN { printf "reminder dashboard, six lists at 100000: %.2f s (target under 1 s)\n", t / 1000 }'
fi
awk -v k="$peak_kb" 'BEGIN { printf "peak memory at 100000: %d MB\n", k / 1024 }'
month=$(ms "receiptsMonth/100000"); all=$(ms "receiptsAllDates/100000/iterations:3")
all_floor=$(ms "receiptsAllDatesFloor/100000/iterations:3")
if [[ -n $month && -n $all && -n $all_floor ]]; then
  awk -v m="$month" -v a="$all" -v f="$all_floor" \
    'BEGIN { printf "receipts manager at 100000: month %.0f ms, all dates %.2f x the bare engine\n", m, a / f }'
fi

# The contract-list report: every row placed for 10,000 and 100,000 contracts;
# at 100,000 the preview's first page and the whole PDF, with the peak memory of
# the program writing it (list, report and file together). CPU time, as above.
"$build/bench/korvan_bench_report" --benchmark_filter='prepareList'
first_csv=$build/bench-report-first.csv
pdf_csv=$build/bench-report-pdf.csv
"$build/bench/korvan_bench_report" --benchmark_filter='reportFirstPage/100000' --benchmark_out="$first_csv" --benchmark_out_format=csv
report_kb=$(/usr/bin/time -v "$build/bench/korvan_bench_report" --benchmark_filter='reportPdf/100000' \
              --benchmark_out="$pdf_csv" --benchmark_out_format=csv 2>&1 >/dev/null |
            awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }')
report_first=$(awk -F, '$1 ~ /^"reportFirstPage\/100000/ { print $4 }' "$first_csv")
report_pdf=$(awk -F, '$1 ~ /^"reportPdf\/100000/ { print $4 }' "$pdf_csv")
[[ -n $report_first ]] && awk -v t="$report_first" 'BEGIN { printf "report first page at 100000: %.2f s\n", t / 1000 }'
[[ -n $report_pdf ]] && awk -v t="$report_pdf" 'BEGIN { printf "report pdf seconds at 100000: %.1f\n", t }'
[[ -n $report_kb ]] && awk -v k="$report_kb" 'BEGIN { printf "report peak MB at 100000: %d\n", k / 1024 }'

# Receipt/payment totals end to end against one hand-written GROUP BY; the detail list.
stat_csv=$build/bench-stat.csv
# The CSV reporter wants one set of counters per file: the detail list, with
# its memory counters, runs apart.
"$build/bench/korvan_bench_stat" --benchmark_filter='totals|groupby' --benchmark_out="$stat_csv" --benchmark_out_format=csv
# The detail window in a process of its own, so that its peak is the list's;
# then where the time of one query goes.
detail_csv=$build/bench-detail.csv
"$build/bench/korvan_bench_stat" --benchmark_filter='^detail/' --benchmark_out="$detail_csv" --benchmark_out_format=csv
"$build/bench/korvan_bench_stat" --benchmark_filter='^detailStages/'
# CPU time and a counter of the detail row, by the counter's column in the header.
awk -F, '/^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
         $1 ~ /^"detail\/100000/ {
           printf "detail list seconds at 100000: %.2f\n", $4 / 1000
           printf "detail list peak MB at 100000: %d\n", $col["peakMB"]
         }' "$detail_csv"
sms() { awk -F, -v n="\"$1\"" '$1 == n { print $3 }' "$stat_csv"; }
tc=$(sms "totals/contract/100000/iterations:3"); tk=$(sms "totals/client/100000/iterations:3")
gc=$(sms "groupby/contract/100000/iterations:3"); gk=$(sms "groupby/client/100000/iterations:3")
if [[ -n $tc && -n $tk && -n $gc && -n $gk ]]; then
  awk -v a="$tc" -v b="$tk" -v c="$gc" -v d="$gk" \
    'BEGIN { r1 = a / c; r2 = b / d; printf "totals/groupby ratio at 100000: %.2f\n", (r1 > r2 ? r1 : r2) }'
fi

# The list and the totals once more on a PostgreSQL server of its own, with the
# same lines (the demo databases are made on the new cluster first, a few
# minutes). KORVAN_BENCH_NO_SERVER=1 leaves it out.
if [[ -z ${KORVAN_BENCH_NO_SERVER:-} ]]; then
  cluster=$(mktemp -u /tmp/korvan-bench-pg.XXXXXX)
  trap 'scripts/pgcluster.sh stop "$cluster"' EXIT
  export KORVAN_BENCH_SERVER=$(scripts/pgcluster.sh start "$cluster")
  server_csv=$build/bench-server.csv
  "$build/bench/korvan_bench" --benchmark_min_time=1 --benchmark_filter='(refresh|floorRead)/list/100000' \
    --benchmark_out="$server_csv" --benchmark_out_format=csv
  "$build/bench/korvan_bench_stat" --benchmark_filter='totals|groupby' --benchmark_out="$stat_csv" --benchmark_out_format=csv
  unset KORVAN_BENCH_SERVER
  # Wall time here: most of the work is the server's, not this process's.
  r=$(awk -F, '$1 == "\"refresh/list/100000\"" { print $3 }' "$server_csv")
  f=$(awk -F, '$1 == "\"floorRead/list/100000\"" { print $3 }' "$server_csv")
  [[ -n $r && -n $f ]] && awk -v r="$r" -v f="$f" 'BEGIN { printf "server: refresh/floor ratio at 100000: %.2f\n", r / f }'
  tc=$(sms "totals/contract/100000/iterations:3"); tk=$(sms "totals/client/100000/iterations:3")
  gc=$(sms "groupby/contract/100000/iterations:3"); gk=$(sms "groupby/client/100000/iterations:3")
  if [[ -n $tc && -n $tk && -n $gc && -n $gk ]]; then
    awk -v a="$tc" -v b="$tk" -v c="$gc" -v d="$gk" \
      'BEGIN { r1 = a / c; r2 = b / d; printf "server: totals/groupby ratio at 100000: %.2f\n", (r1 > r2 ? r1 : r2) }'
  fi
fi

# Importing 10,000 contract rows from a workbook, end to end after "完成".
import_csv=$build/bench-import.csv
"$build/bench/korvan_bench_import" --benchmark_out="$import_csv" --benchmark_out_format=csv
import_ms=$(awk -F, '$1 ~ /^"import\/10000/ { print $3 }' "$import_csv")
if [[ -n $import_ms ]]; then
  awk -v t="$import_ms" 'BEGIN { printf "import seconds at 10000: %.2f\n", t / 1000 }'
fi

# Hostile workbooks (a far cell, a million-comma line, a shared-string bomb, an
# overlong reference, parts and areas over the limits), each imported by
# korvan-admin into a fresh database: the largest peak memory and the slowest.
hostile=$build/hostile
rm -rf "$hostile" && mkdir -p "$hostile"
"$build/tools/korvan-admin" init "$hostile/db" >/dev/null
hostile_kb=0; hostile_s=0
while read -r workbook; do
  stats=$(/usr/bin/time -v "$build/tools/korvan-admin" import "$hostile/db/Contract.mdb" "$workbook" contract 2>&1 >/dev/null || true)
  kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' <<<"$stats")
  # Elapsed (wall clock) time (h:mm:ss or m:ss): the last field is seconds.
  s=$(awk '/Elapsed \(wall clock\)/ { n = split($NF, p, ":"); t = 0; for (i = 1; i <= n; i++) t = t * 60 + p[i]; print t }' <<<"$stats")
  hostile_kb=$(awk -v a="$hostile_kb" -v b="${kb:-0}" 'BEGIN { print (b > a ? b : a) }')
  hostile_s=$(awk -v a="$hostile_s" -v b="${s:-0}" 'BEGIN { print (b > a ? b : a) }')
done < <("$build/bench/korvan_bench_hostile" "$hostile")
awk -v k="$hostile_kb" -v s="$hostile_s" \
  'BEGIN { printf "hostile workbook peak MB: %d (limit 300; slowest %.2f s, limit 5 s)\n", k / 1024, s }'

# Attachments: a 200 MB file stored and opened against a plain copy; the tab over 100 x 10 MB.
"$build/bench/korvan_bench_attach"

# Full text: a phrase searched over 100,000 contracts and 200,000 pages of
# words, the size the words and their index add to the file, and the main
# list's one-character search alone and while the background worker reads
# documents on the same database (wall time: the worker is another thread).
ft_csv=$build/bench-fulltext.csv
ft_list_csv=$build/bench-fulltext-list.csv
"$build/bench/korvan_bench_fulltext" --benchmark_filter='fulltextSearch' --benchmark_out="$ft_csv" --benchmark_out_format=csv
"$build/bench/korvan_bench_fulltext" --benchmark_filter='listSearch' --benchmark_out="$ft_list_csv" --benchmark_out_format=csv
awk -F, '/^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
         $1 ~ /^"fulltextSearch\/rare\/100000/ {
           printf "fulltext search ms at 100000: %.1f (asked: at most 100)\n", $3
           printf "fulltext index MB at 100000: %d\n", $col["indexMB"]
         }' "$ft_csv"
awk -F, '$1 ~ /^"listSearch\/alone\/100000/ { alone = $3 }
         $1 ~ /^"listSearch\/whileReadingContracts\/100000/ { texts = $3 }
         $1 ~ /^"listSearch\/whileReadingScans\/100000/ { scans = $3 }
         END { if (alone && texts && scans)
                 printf "list one-character search ms at 100000: %.1f alone; while extraction runs %.1f (contracts'"'"' texts), %.1f (OCR of scans)\n", alone, texts, scans }' "$ft_list_csv"
