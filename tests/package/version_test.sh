#!/bin/bash
# --version names the version and, built from a git work tree, the commit checked out there.
#
#   version_test.sh INSTMENU VERSION SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
instmenu=$1 version=$2 source=$3

text=$("$instmenu" --version)
[[ $text =~ ^instmenu\ ([0-9.]+)( \(commit ([0-9a-f]{12,})(-dirty)?\))?$ ]] ||
  fail "--version printed '$text'"
[ "${BASH_REMATCH[1]}" = "$version" ] || fail "--version names ${BASH_REMATCH[1]}, not $version"
commit=${BASH_REMATCH[3]}
if command -v git >/dev/null &&
   top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) &&
   [ "$(realpath "$top")" = "$(realpath "$source")" ]; then
  head=$(git -C "$source" rev-parse HEAD)
  [ -n "$commit" ] || fail "--version names no commit, but the sources are at $head"
  [[ $head == "$commit"* ]] || fail "--version names commit $commit, but the sources are at $head"
else
  [ -z "$commit" ] || fail "--version names commit $commit of sources that are not in git"
fi
echo "ok: $text"
