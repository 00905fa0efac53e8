#!/usr/bin/env bash
# The SQL export benchmark (bench/sql_export_load_bench.cpp): the script of a
# 1 000 000-record table beside a bare loop, and its load into a throwaway
# MariaDB server (started by the program in its own folder, Unix socket only)
# beside LOAD DATA LOCAL INFILE. Each measurement runs once per repetition.
set -euo pipefail
build=${1:-build}
program="$build/bench/sql_export_load_bench"
if [ ! -x "$program" ]; then
  echo "sql_export_load_bench not built." >&2
  exit 0
fi
"$program" --benchmark_repetitions="${JUV_BENCH_REPETITIONS:-3}" --benchmark_report_aggregates_only=true
