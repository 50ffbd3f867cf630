#!/usr/bin/env bash
# Writing the sample's files into a FAT hard-disk image through InstFileCopy on the virtual DOS
# (drive C: an image: a 32 MB disk partitioned by sfdisk, formatted by mkfs.fat) against mcopy
# writing the same files into a copy of the same empty image (budget: at most 1.5 times mcopy's
# time). Both sides end with the files on the disk: instmenu's commit syncs the image, and mcopy
# is followed by sync -f. ROUNDS rounds, alternating, the best of each side counts; every image
# is read back by mcopy and checked byte for byte.
# Usage: bench/image_bench.sh [ROUNDS]   (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-7}
build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target copying >"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; exit 1; }
libs=()
for lib in copying installer_core dialogs screen dosutil crt pc; do
  libs+=("$(find "$build/src" -name "lib$lib.a" | head -n 1)")
done
bench="$build/image_bench"
c++ -std=c++20 -O3 -DNDEBUG -Wall -Wextra -Werror -Isrc bench/image_bench.cpp "${libs[@]}" -o "$bench"
export MTOOLS_SKIP_CHECK=1
PATH=$PATH:/usr/sbin:/sbin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files"
# The sample's files, all three diskettes in one directory, under their DOS names (so that mcopy
# makes no long names either).
for f in examples/sample/disk1/* examples/sample/disk2/* examples/sample/disk3/*; do
  cp "$f" "$work/files/$(basename "$f" | tr a-z A-Z)"
done
total=$(du -sb "$work/files" | cut -f1)
files=$(ls "$work/files" | wc -l)
truncate -s 32M "$work/empty.img"
printf 'label: dos\nstart=2048, type=06\n' | sfdisk -q "$work/empty.img"
mkfs.fat --offset 2048 "$work/empty.img" >/dev/null

now() { date +%s.%N; }
check() {
  rm -rf "$work/back" && mkdir "$work/back"
  mcopy -n -i "$1@@1M" "::*" "$work/back/"
  for f in "$work/files"/*; do
    cmp -s "$f" "$work/back/$(basename "$f")" ||
      { echo "$(basename "$f") differs in $1" >&2; exit 1; }
  done
}
best_m=""
best_i=""
for round in $(seq "$rounds"); do
  cp "$work/empty.img" "$work/m.img"
  cp "$work/empty.img" "$work/i.img"
  start=$(now)
  mcopy -i "$work/m.img@@1M" "$work/files"/* ::
  sync -f "$work/m.img"
  end=$(now)
  t_m=$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')
  t_i=$("$bench" "$work/files" "$work/i.img")
  check "$work/m.img"
  check "$work/i.img"
  best_m=$(awk -v a="$t_m" -v b="$best_m" 'BEGIN { print (b == "" || a < b) ? a : b }')
  best_i=$(awk -v a="$t_i" -v b="$best_i" 'BEGIN { print (b == "" || a < b) ? a : b }')
done
awk -v n="$files" -v bytes="$total" -v m="$best_m" -v i="$best_i" 'BEGIN {
  printf "files:                 %d (the sample), %.1f KB\n", n, bytes / 1024
  printf "mcopy + sync -f:       %.4f s\n", m
  printf "InstFileCopy + commit: %.4f s\n", i
  printf "time ratio:            %.2f of mcopy (budget 1.5)\n", i / m
}'
