#!/usr/bin/env bash
# Lays out a small demonstration data root and the workstation folder that
# stands for drive C:, written through the project's own table layer:
#   scripts/make-demo-root.sh DATA_ROOT DRIVE_C_FOLDER [BUILD_DIR]
set -euo pipefail
root=${1:?data root}
drive_c=${2:?folder of drive C:}
build=${3:-build}
for d in ALLGEM/DATEN ALLGEM/INITS ALLGEM/PROT ABTVERT/DATEN ABTRECHT/DATEN ABTABR/DATEN ABTLEIH/DATEN QPMASTER JUV_Help; do
  mkdir -p "$root/$d"
done
mkdir -p "$drive_c/Tonvera/LOCAX" "$drive_c/TEMP"
# The report forms the project ships, in the forms folders their prints use.
reports="$(dirname "$0")/../resources/reports"
mkdir -p "$root/ALLGEM/FRM/LOCAX/STEXTE" "$root/ALLGEM/FRM/LOCAX/KUNDE"
cp "$reports/Kennzeichen_Liste.lst" "$root/ALLGEM/FRM/LOCAX/STEXTE/"
cp "$reports"/KUNDE_* "$root/ALLGEM/FRM/LOCAX/KUNDE/"
mkdir -p "$root/ALLGEM/FRM/LOCAX/Kickerturnier" "$root/ALLGEM/GRAFIK"
cp "$reports/Kickerspielplan_Std.lst" "$root/ALLGEM/FRM/LOCAX/Kickerturnier/"
# The tournament window's pictures, under the names its settings give.
cp "$(dirname "$0")/../resources/kicker/"* "$root/ALLGEM/GRAFIK/"
if [ ! -x "$build/util/app/juv_make_demo_root" ]; then
  cmake --build "$build" --target juv_make_demo_root >/dev/null
fi
"$build/util/app/juv_make_demo_root" "$root" "$drive_c" "$(dirname "$0")/../resources/ddf"
