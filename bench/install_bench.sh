#!/usr/bin/env bash
# Whole headless runs of instmenu (release build) against the host tool doing the same work, both
# sides in one run, alternating, ROUNDS rounds; for each case the median of the rounds' ratios
# (instmenu's time over the reference's) is printed. Every side ends with its files on the disk:
# instmenu's commit syncs them, and each copy reference is followed by sync -f.
#
#   small     300 small files on 3 directory diskettes      cp -r && sync -f
#   sample    the sample distribution's first installation  cp -r && sync -f
#   image1k   1,000 files in the root of a diskette image    mcopy -s && sync -f
#   image10k  10,000 files likewise                         mcopy -s && sync -f
#   selftest  /test over 5,000 listed files                 ls | sort | comm
#   large     4 files of 50-200 MB on 1 directory diskette   cp -r && sync -f
#
# Usage: bench/install_bench.sh [ROUNDS] [CASE...]   (default 5, every case, in this order: the
# disk is slow for a while after the large case's gigabyte is deleted, so it comes last)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-5}
shift || true
cases=("${@:-small sample image1k image10k selftest large}")
read -r -a cases <<<"${cases[*]}"

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target instmenu >"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; exit 1; }
instmenu=$PWD/$build/src/host/instmenu
export MTOOLS_SKIP_CHECK=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
elapsed() { awk -v s="$1" -v e="$2" 'BEGIN { print e - s }'; }

# A product of the given diskettes (directories below $work/src/dN), all files required.
# data_file DISKETTES: writes install.dat on the first diskette.
data_file() {
  local disks=$1 d
  {
    printf 'Vorlan Installation Data File V2.00\r\nProgram Name=BENCH\r\nini file=bench.ini\r\n'
    printf 'default source=a\r\ndefault destination=c\r\ndefault destination type=hard disk\r\n'
    printf 'default directory=\\bench\r\n'
    for d in $(seq 1 "$disks"); do
      printf 'diskette name=Bench Disk %d\r\nvolume label=BENCH%d\r\nrequired files=\r\n{\r\n' "$d" "$d"
      (cd "$work/src/d$d" && ls | grep -v -e '^install.dat$' -e '^INSTMENU.EXE$' | sed 's/$/\r/;s/^/  /')
      printf '}\r\n'
    done
  } >"$work/install.dat"
  mv "$work/install.dat" "$work/src/d1/install.dat"
}

# The keys of a whole copy of a product of DISKETTES diskettes, then the way out.
copy_keys() {
  local disks=$1 keys='{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}' d
  for d in $(seq 2 "$disks"); do keys+="{disk A $d}{Enter}"; done
  echo "$keys{Esc}{Enter}{disk A 1}{Enter}"
}

# make_product DISKETTES FILES_PER_DISKETTE SIZE_COMMAND: fresh diskettes below $work/src.
make_product() {
  local disks=$1 files=$2 size=$3 d i
  rm -rf "$work/src"
  for d in $(seq 1 "$disks"); do
    mkdir -p "$work/src/d$d"
    for i in $(seq -w 1 "$files"); do
      head -c "$(eval "$size")" /dev/urandom >"$work/src/d$d/F$d$i.DAT"
    done
  done
  cp examples/sample/disk1/INSTMENU.EXE "$work/src/d1/"
  data_file "$disks"
  # Written back now, or the first round's sync -f would write the sources out too.
  sync -f "$work"
}

media() {
  local disks=$1 kind=${2:-dir} d
  for d in $(seq 1 "$disks"); do
    if [ "$kind" = image ]; then echo "$work/img/d$d.img"; else echo "BENCH$d=$work/src/d$d"; fi
  done
}

# images_of DISKETTES: each diskette directory as a FAT16 image with room for its files in its root.
images_of() {
  local disks=$1 d count
  rm -rf "$work/img"
  mkdir -p "$work/img"
  for d in $(seq 1 "$disks"); do
    count=$(ls "$work/src/d$d" | wc -l)
    mkfs.fat -F 16 -n "BENCH$d" -r $(((count / 16 + 2) * 16)) -C "$work/img/d$d.img" $((64 * 1024)) >/dev/null
    mcopy -i "$work/img/d$d.img" "$work/src/d$d"/* ::
  done
  sync -f "$work"
}

ratios=()
report() {
  printf '%-9s %s\n' "$1" "$(printf '%s\n' "${ratios[@]}" | sort -n |
    awk '{ r[NR] = $1 } END { m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
           printf "median %.2f x (rounds:", m; for (i = 1; i <= NR; i++) printf " %.2f", r[i]; print ")" }')"
  ratios=()
}

# One round of instmenu against a reference command; the ratio goes into ratios.
round() {
  local setup=$1 reference=$2 run=$3 s e t_ref t_inst
  eval "$setup"
  s=$(now); eval "$reference"; e=$(now); t_ref=$(elapsed "$s" "$e")
  eval "$setup"
  s=$(now); eval "$run"; e=$(now); t_inst=$(elapsed "$s" "$e")
  ratios+=("$(awk -v a="$t_inst" -v b="$t_ref" 'BEGIN { print a / b }')")
}

copy_case() {
  local name=$1 disks=$2 kind=${3:-dir} keys drives
  keys=$(copy_keys "$disks")
  # Worked out before the rounds: a subshell inside the timed command costs a millisecond or two.
  drives=$(media "$disks" "$kind" | tr '\n' ' ')
  for _ in $(seq "$rounds"); do
    round 'rm -rf "$work/c" "$work/ref"; mkdir -p "$work/c" "$work/ref"' \
      "$4" \
      '"$instmenu" -A '"$drives"' -C "$work/c" --headless --keys "'"$keys"'" >/dev/null'
  done
  [ "$(ls "$work/c/BENCH" | wc -l)" -ge 2 ] || { echo "$name: nothing was installed" >&2; exit 1; }
  report "$name"
}

for case in "${cases[@]}"; do
  case "$case" in
    small)
      make_product 3 100 'echo $(( (RANDOM % 8 + 1) * 1024 ))'
      copy_case small 3 dir 'cp -r "$work/src"/d1 "$work/src"/d2 "$work/src"/d3 "$work/ref/" && sync -f "$work/ref"'
      ;;
    large)
      rm -rf "$work/src"; mkdir -p "$work/src/d1"
      for mb in 50 100 150 200; do head -c $((mb * 1024 * 1024)) /dev/urandom >"$work/src/d1/L$mb.DAT"; done
      cp examples/sample/disk1/INSTMENU.EXE "$work/src/d1/"
      data_file 1
      sync -f "$work"
      copy_case large 1 dir 'cp -r "$work/src"/d1 "$work/ref/" && sync -f "$work/ref"'
      ;;
    sample)
      keys=examples/sample/keys/first-install.keys
      for _ in $(seq "$rounds"); do
        round 'rm -rf "$work/c" "$work/ref" "$work/s"; mkdir -p "$work/c" "$work/ref"; cp -r examples/sample "$work/s"
               printf "FILES=30\r\nBUFFERS=20\r\nDEVICE=C:\\\\GSS\\\\GSSCGI.SYS /T\r\n" >"$work/c/CONFIG.SYS"' \
          'cp -r "$work/s"/disk1 "$work/s"/disk2 "$work/s"/disk3 "$work/ref/" && sync -f "$work/ref"' \
          '"$instmenu" -A ZOLT1="$work/s/disk1" ZOLT2="$work/s/disk2" ZOLT3="$work/s/disk3" -C "$work/c" --headless --keys @"$keys" >/dev/null'
      done
      report sample
      ;;
    image1k | image10k)
      files=$([ "$case" = image1k ] && echo 1000 || echo 10000)
      make_product 1 "$files" 'echo 2048'
      images_of 1
      copy_case "$case" 1 image 'mcopy -s -i "$work/img/d1.img" :: "$work/ref/" && sync -f "$work/ref"'
      ;;
    selftest)
      make_product 1 5000 'echo 100'
      for _ in $(seq "$rounds"); do
        round 'rm -rf "$work/c"; mkdir -p "$work/c"' \
          '(cd "$work/src/d1" && ls | tr a-z A-Z | sort) >"$work/found"
           sed -n "s/^  \(.*\)\r$/\1/p" "$work/src/d1/install.dat" | tr a-z A-Z | sort >"$work/listed"
           comm -3 "$work/found" "$work/listed" >/dev/null' \
          '"$instmenu" -A BENCH1="$work/src/d1" -C "$work/c" --headless --keys "{Enter}{Enter}{Enter}{Enter}" -- /test "C:\\INSTALL.ERR" >/dev/null || true'
      done
      [ -s "$work/c/INSTALL.ERR" ] || { echo "selftest: no log was written" >&2; exit 1; }
      report selftest
      ;;
    *) echo "unknown case: $case" >&2; exit 2 ;;
  esac
done
