#!/bin/bash
# `cmake --install` into a prefix of its own: the files go where they belong, and the installed
# sample installs with the installed programs.
#
#   install_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build=$1 source=$2

make_work_dir
prefix=$work/opt/instmenu
cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
expect_installed_tree "$prefix" "$source" ""
echo "ok: installed in $(find "$prefix" -type f | wc -l) files"
