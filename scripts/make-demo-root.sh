#!/usr/bin/env bash
# Lays out an empty demonstration data root: the department folders the
# programs expect. Tables come from the project's table descriptions.
set -euo pipefail
root=${1:?data root}
for d in ALLGEM/DATEN ALLGEM/INITS ALLGEM/PROT ABTVERT/DATEN ABTRECHT/DATEN ABTABR/DATEN ABTLEIH/DATEN QPMASTER; do
  mkdir -p "$root/$d"
done
echo "Demonstration data root laid out in $root"
