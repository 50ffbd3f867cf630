#!/usr/bin/env bash
# Builds everything from scratch twice, with warnings as errors: with AddressSanitizer and
# UndefinedBehaviorSanitizer, and optimised (Release), since optimised code can behave
# differently. The two builds run side by side; then clang-tidy checks the sources, and the whole
# test suite runs in each build. The sources' layout is checked with clang-format first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

# Every C++ file as .clang-format lays it out.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find src tests fuzz bench -name '*.cpp' -o -name '*.h')
fi
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "test: clang-format would change the files above; run clang-format -i on them" >&2
  exit 1
fi
echo "test: the sources are formatted"

sanitized=build-test
release=build-test-release
rm -rf "$sanitized" "$release"
cmake -S . -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DINSTMENU_SANITIZE=ON \
  -DINSTMENU_WERROR=ON >/dev/null
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DINSTMENU_WERROR=ON >/dev/null

# Each build's output goes to its log, shown when it fails.
build() {
  if ! cmake --build "$1" >"$1/build.log" 2>&1; then
    grep -E -A20 'FAILED|error' "$1/build.log" | head -n 100 >&2
    echo "test: building $1 failed; the whole output is in $1/build.log" >&2
    return 1
  fi
  echo "test: built $1"
}
build "$sanitized" &
sanitized_build=$!
build "$release" &
release_build=$!
status=0
wait "$sanitized_build" || status=1
wait "$release_build" || status=1
[ "$status" -eq 0 ] || exit 1

# The checks of .clang-tidy over the project's own sources (src and tests), with the sanitized
# build's commands. clang cannot read g++'s precompiled test framework header: the commands include
# the header itself instead. The g++ warning options clang does not know are no findings.
tidy="$sanitized/clang-tidy"
mkdir -p "$tidy"
sed -E 's# -Winvalid-pch -include [^ ]*/cmake_pch\.hxx# -include gtest/gtest.h#' \
  "$sanitized/compile_commands.json" >"$tidy/compile_commands.json"
if ! run-clang-tidy -p "$tidy" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
  "^$PWD/(src|tests)/" >"$tidy/clang-tidy.log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$tidy/clang-tidy.log" | grep -E -A3 '(error|warning):' | head -n 100 >&2
  echo "test: clang-tidy found the above; the whole output is in $tidy/clang-tidy.log" >&2
  exit 1
fi
echo "test: clang-tidy found nothing"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$sanitized" --output-on-failure -j "$(nproc)"
ctest --test-dir "$release" --output-on-failure -j "$(nproc)"
