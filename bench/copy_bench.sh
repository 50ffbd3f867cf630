#!/usr/bin/env bash
# Copy speed of InstFileCopy over the virtual DOS against cp on the same files in the same run
# (budget: at least 0.8 of cp's speed). The file set mixes many small files, some of medium size
# and a few large ones, some megabytes in all; each side copies it ROUNDS times into a fresh
# directory, alternating, and the best round of each counts. Every copy is checked byte for byte.
# Both sides end with their files on the disk: the copies' commit syncs them, and cp is followed
# by sync -f. Then a whole headless installation of the sample is timed the same way against
# cp -r of its diskettes followed by sync -f.
# SET picks the files: mixed (the default) or one of its kinds alone: small, medium, large.
# Usage: bench/copy_bench.sh [ROUNDS] [SET]   (default 5 mixed)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-5}
set_name=${2:-mixed}
case "$set_name" in
  mixed | small | medium | large) ;;
  *) echo "unknown file set: $set_name (mixed, small, medium, large)" >&2; exit 2 ;;
esac
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target copying >"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; exit 1; }
libs=()
for lib in copying installer_core dialogs screen dosutil crt pc; do
  libs+=("$(find "$build/src" -name "lib$lib.a" | head -n 1)")
done
bench="$build/copy_bench"
c++ -std=c++20 -O3 -DNDEBUG -Wall -Wextra -Werror -Isrc bench/copy_bench.cpp "${libs[@]}" -o "$bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/disk"
wants() { [ "$set_name" = mixed ] || [ "$set_name" = "$1" ]; }
# Many small files, some medium ones and a few large ones, with 8.3 names.
if wants small; then
  for i in $(seq -w 1 200); do head -c $(( (RANDOM % 8 + 1) * 1024 )) /dev/urandom >"$work/disk/S$i.DAT"; done
fi
if wants medium; then
  for i in $(seq -w 1 10); do head -c $(( 100 * 1024 + RANDOM * 4 )) /dev/urandom >"$work/disk/M$i.DAT"; done
fi
if wants large; then
  for i in 1 2 3; do head -c $(( 2 * 1024 * 1024 + i )) /dev/urandom >"$work/disk/LARGE$i.BIN"; done
fi
total=$(du -sb "$work/disk" | cut -f1)
files=$(ls "$work/disk" | wc -l)

now() { date +%s.%N; }
best_cp=""
best_inst=""
for round in $(seq "$rounds"); do
  rm -rf "$work/cp" "$work/inst"
  mkdir -p "$work/cp" "$work/inst"
  start=$(now)
  cp -p "$work/disk"/* "$work/cp/"
  sync -f "$work/cp"
  end=$(now)
  t_cp=$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')
  t_inst=$("$bench" "$work/disk" "$work/inst")
  diff -rq "$work/disk" "$work/inst" >/dev/null || { echo "a copy differs" >&2; exit 1; }
  best_cp=$(awk -v a="$t_cp" -v b="$best_cp" 'BEGIN { print (b == "" || a < b) ? a : b }')
  best_inst=$(awk -v a="$t_inst" -v b="$best_inst" 'BEGIN { print (b == "" || a < b) ? a : b }')
done

awk -v n="$files" -v set="$set_name" -v bytes="$total" -v cp="$best_cp" -v inst="$best_inst" 'BEGIN {
  printf "files:             %d (%s), %.1f MB\n", n, set, bytes / 1048576
  printf "cp + sync -f:      %.3f s (%.0f MB/s)\n", cp, bytes / 1048576 / cp
  printf "InstFileCopy:      %.3f s (%.0f MB/s)\n", inst, bytes / 1048576 / inst
  printf "speed ratio:       %.2f of cp (budget 0.8)\n", cp / inst
}'

# The sample's first installation, the program's start and its commit included.
cmake --build "$build" --target instmenu >"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; exit 1; }
sample=examples/sample
best_cp=""
best_inst=""
for round in $(seq "$rounds"); do
  rm -rf "$work/cp" "$work/inst" "$work/sample"
  mkdir -p "$work/cp" "$work/inst"
  cp -r "$sample"/disk1 "$sample"/disk2 "$sample"/disk3 "$work/"
  printf 'FILES=30\r\nBUFFERS=20\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\n' >"$work/inst/CONFIG.SYS"
  start=$(now)
  cp -r "$work"/disk1 "$work"/disk2 "$work"/disk3 "$work/cp/"
  sync -f "$work/cp"
  end=$(now)
  t_cp=$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')
  start=$(now)
  "$build/src/host/instmenu" -A ZOLT1="$work/disk1" ZOLT2="$work/disk2" ZOLT3="$work/disk3" \
    -C "$work/inst" --headless --keys @"$sample/keys/first-install.keys" >/dev/null
  end=$(now)
  t_inst=$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')
  best_cp=$(awk -v a="$t_cp" -v b="$best_cp" 'BEGIN { print (b == "" || a < b) ? a : b }')
  best_inst=$(awk -v a="$t_inst" -v b="$best_inst" 'BEGIN { print (b == "" || a < b) ? a : b }')
  rm -rf "$work"/disk1 "$work"/disk2 "$work"/disk3
done
awk -v cp="$best_cp" -v inst="$best_inst" 'BEGIN {
  printf "sample installation: %.3f s, cp -r + sync -f %.3f s: %.2f of cp\n", inst, cp, cp / inst
}'
