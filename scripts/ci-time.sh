#!/usr/bin/env bash
# Times CI (.ci/run) on a fresh clone of one commit, with a cold compiler
# cache, on the given processors (bench/README.md, "Build and CI times"):
#   scripts/ci-time.sh COMMIT CPUS OUT_DIR      e.g. scripts/ci-time.sh 8bdcbab 10,11 /tmp/base
# OUT_DIR gets the clone, log (each line with its time) and time (GNU time -v).
# Two runs side by side, each on its own two processors, see the same
# neighbours; on a shared machine only such pairs compare.
set -euo pipefail
commit=${1:?commit} cpus=${2:?processors, e.g. 0,1} out=${3:?output folder}
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
mkdir -p "$out"
rm -rf "$out/clone"
git clone -q "$repo" "$out/clone"
git -C "$out/clone" checkout -q "$commit"
cd "$out/clone"
ncpu=$(tr ',' '\n' <<<"$cpus" | wc -l)
set +e
CCACHE_DISABLE=1 JOBS=$ncpu /usr/bin/time -v -o "$out/time" taskset -c "$cpus" bash .ci/run 2>&1 |
  perl -MTime::HiRes=time -ne 'printf "%.1f %s", time, $_; $|=1' >"$out/log"
status=${PIPESTATUS[0]}
set -e
grep -E 'Elapsed|User time|System time' "$out/time"
exit "$status"
