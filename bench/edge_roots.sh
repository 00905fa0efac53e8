#!/usr/bin/env bash
# The long run over generated data roots: the demonstration root with its
# values moved to the edges of their types (util/sqlexport/testing/edge_root.h),
# one root per seed, through the SQL export loaded by the stock client and
# through the table text round trip, and random roots (random tables, names
# and bytes: util/sqlexport/testing/random_root.h) through the SQL export.
# `make test` runs a few seeds; this runs JUV_EDGE_SEEDS ("1-20" unless
# set; "1,5,9" or "100-199" as well), or seeds 1 to COUNT when given:
#   bench/edge_roots.sh [build] [COUNT]
set -euo pipefail
build=${1:-build}
if [ -n "${2:-}" ]; then
  seeds="1-$2"
else
  seeds=${JUV_EDGE_SEEDS:-1-20}
fi
status=0
for program in util/sqlexport/util_sqlexport_test util/convert/util_convert_test; do
  if [ ! -x "$build/$program" ]; then
    echo "$(basename "$program") not built." >&2
    continue
  fi
  echo "== $(basename "$program"), seeds $seeds"
  JUV_EDGE_SEEDS="$seeds" QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin \
    "$build/$program" --gtest_filter='*Edge*.Generated*:*RandomRoot*' || status=1
done
exit $status
