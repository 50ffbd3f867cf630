#!/bin/bash
# Installs the sample product in a terminal: builds instmenu when needed, makes a fresh drive C:
# with a CONFIG.SYS that loads a GSS graphics driver, and starts the installer with the three
# sample diskettes in drive A:.
#
#   scripts/run-sample.sh [C-DIR [INSTMENU-OPTIONS...]]
#
# C-DIR (default ~/instmenu-c) is emptied and set up anew on every run, but only when this script
# made it: a directory that holds anything else is refused. Further arguments go to instmenu,
# e.g. --video ega, --keys @FILE --headless, or -- /test 'C:\INSTALL.ERR'.
#
# Installed, this script is the command instmenu-sample: it then runs the instmenu beside it on
# the sample installed in ../share/instmenu/examples/sample, and builds nothing.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
name="$(basename "$0" .sh)"
marker=".instmenu-sample"  # not a DOS name, so the virtual PC never sees it

case "${1-}" in
  -h | --help)
    echo "usage: $name [C-DIR [INSTMENU-OPTIONS...]]"
    echo "Installs the sample product into C-DIR (default ~/instmenu-c), made afresh."
    exit 0
    ;;
esac
cdir="${1:-$HOME/instmenu-c}"
[ $# -gt 0 ] && shift

if [ -f "$here/../share/instmenu/examples/sample/labels" ]; then
  sample="$(cd "$here/../share/instmenu/examples/sample" && pwd)"
  instmenu="$here/instmenu"
else
  root="$(cd "$here/.." && pwd)"
  build="$root/build-run"
  sample="$root/examples/sample"
  instmenu="$build/src/host/instmenu"
  "$root/scripts/setup.sh"
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINSTMENU_TESTS=OFF
  fi
  cmake --build "$build" --target instmenu
fi

if [ -e "$cdir" ] && [ ! -d "$cdir" ]; then
  echo "$name: $cdir is not a directory" >&2
  exit 1
fi
if [ -d "$cdir" ] && [ -n "$(ls -A "$cdir")" ] && [ ! -f "$cdir/$marker" ]; then
  echo "$name: $cdir holds files this script did not make; give another directory" >&2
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

echo "$name: drive C: is $cdir" >&2
exec "$instmenu" -A "${media[@]}" -C "$cdir" "$@"
