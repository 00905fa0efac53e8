#!/usr/bin/env bash
# The long form of the kill test: a writer with every order open is killed
# with SIGKILL at random moments while it appends, changes keys, deletes and
# recalls; after each kill every order must hold every record, or the next
# open repairs it. Runs KILLS kills for each of NTX and CDX, shared and
# exclusive (default 1000 each), and prints for each how many kills left an
# order that another program's plain walk finds torn (a record missing or
# met twice) before the repairing open.
#   scripts/kill-test.sh [KILLS] [BUILD]
# JUV_KILL_SEED fixes the seed; the seed of each case is printed.
set -euo pipefail
kills="${1:-1000}"
build="${2:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/$build" -j "${JOBS:-3}" --target plat_table_test
JUV_KILL_COUNT="$kills" "$root/$build/platform/table/plat_table_test" \
  --gtest_filter='*RecordChangeKillTest.EveryOrderHoldsEveryRecordAfterAKill*'
