#!/usr/bin/env bash
# Starts juv_util on the data root in TONVERA; without one, on a small
# demonstration data root built once under build/demo-root, with drive C:
# (the workstation) in build/demo-c.
set -euo pipefail
build=${1:-build}
shift || true
if [ -z "${TONVERA:-}" ]; then
  export TONVERA="$PWD/$build/demo-root"
  export JUV_DRIVE_C="${JUV_DRIVE_C:-$PWD/$build/demo-c}"
  if [ ! -f "$TONVERA/TONVERA.INI" ]; then
    bash scripts/make-demo-root.sh "$TONVERA" "$JUV_DRIVE_C" "$build"
  elif ! grep -q '^lCharset_ANSI' "$TONVERA/TONVERA.INI"; then
    # Roots built before the INI named their code page print 1252 text as OEM.
    echo "Note: $TONVERA is an older demonstration root; remove it and" \
         "$JUV_DRIVE_C to have it built anew." >&2
  fi
  # The running program is its own master copy, so the version check is quiet.
  cp -p "$build/util/app/juv_util" "$TONVERA/QPMASTER/"
fi
echo "Data root: $TONVERA"
exec "$build/util/app/juv_util" "$@"
