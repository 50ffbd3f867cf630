#!/usr/bin/env bash
# Installs the sample product in a terminal: builds instmenu when needed, makes a fresh drive C:
# with a CONFIG.SYS that loads a GSS graphics driver, and starts the installer with the three
# sample diskettes in drive A:.
#
#   scripts/run-sample.sh [C-DIR [INSTMENU-OPTIONS...]]
#
# C-DIR (default ~/instmenu-c) is emptied and set up anew on every run, but only when this script
# made it: a directory that holds anything else is refused. Further arguments go to instmenu,
# e.g. --video ega, --keys @FILE --headless, or -- /test 'C:\INSTALL.ERR'.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-run"
sample="$root/examples/sample"
marker=".instmenu-sample"  # not a DOS name, so the virtual PC never sees it

cdir="${1:-$HOME/instmenu-c}"
[ $# -gt 0 ] && shift

"$root/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINSTMENU_TESTS=OFF
fi
cmake --build "$build" --target instmenu

if [ -e "$cdir" ] && [ ! -d "$cdir" ]; then
  echo "run-sample: $cdir is not a directory" >&2
  exit 1
fi
if [ -d "$cdir" ] && [ -n "$(ls -A "$cdir")" ] && [ ! -f "$cdir/$marker" ]; then
  echo "run-sample: $cdir holds files this script did not make; give another directory" >&2
  exit 1
fi
if [ -d "$cdir" ]; then
  find "$cdir" -mindepth 1 -delete
else
  mkdir -p "$cdir"
fi
touch "$cdir/$marker"
printf 'FILES=30\r\nBUFFERS=20\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\n' >"$cdir/CONFIG.SYS"

media=()
while IFS='=' read -r label dir || [ -n "$label" ]; do
  [ -n "$label" ] && media+=("$label=$sample/$dir")
done <"$sample/labels"

echo "run-sample: drive C: is $cdir" >&2
exec "$build/src/host/instmenu" -A "${media[@]}" -C "$cdir" "$@"
