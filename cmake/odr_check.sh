#!/usr/bin/env bash
# Linker launcher of the one-definition check (juv.cmake, juv_odr_program):
#   odr_check.sh <lto-dump> <build dir> <link command>...
# Runs the link with the linker naming every object it takes, then reads the
# link-time code of those objects with lto-dump, which merges their types as
# a link with link-time optimisation would, without compiling them again:
# two different types of one name fail it (-Werror=odr).
set -euo pipefail
lto_dump=$1 build_dir=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$@" -Wl,--trace,--trace >"$work/trace"
objects=()
declare -A members
while IFS= read -r line; do
  case $line in
    \(*\)*)
      archive=${line#(}
      archive=${archive%%)*}
      members[$archive]+="${line#*)}"$'\n'
      ;;
    *.o) objects+=("$line") ;;
  esac
done <"$work/trace"
# The build's own objects only: the system's start files carry no link-time code.
n=0
for archive in "${!members[@]}"; do
  case $archive in /*) [[ $archive == "$build_dir"/* ]] || continue ;; esac
  n=$((n + 1))
  mkdir "$work/$n"
  mapfile -t names < <(printf '%s' "${members[$archive]}")
  (cd "$work/$n" && ar x "$(cd - >/dev/null && realpath "$archive")" "${names[@]}")
  for name in "${names[@]}"; do objects+=("$work/$n/$name"); done
done
own=()
for o in "${objects[@]}"; do
  case $o in /*) [[ $o == "$build_dir"/* || $o == "$work"/* ]] && own+=("$o") ;; *) own+=("$o") ;; esac
done
"$lto_dump" -Wodr -Werror=odr -Werror=lto-type-mismatch -list "${own[@]}" >/dev/null
