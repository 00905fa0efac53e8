#!/usr/bin/env bash
# Starts juv_util on the data root in TONVERA; without one, on a small
# demonstration data root built once under build/demo-root.
set -euo pipefail
build=${1:-build}
if [ -z "${TONVERA:-}" ]; then
  export TONVERA="$PWD/$build/demo-root"
  if [ ! -d "$TONVERA" ]; then
    bash scripts/make-demo-root.sh "$TONVERA"
  fi
fi
echo "Data root: $TONVERA"
exec "$build/util/app/juv_util" "$@"
