#!/usr/bin/env bash
# Builds everything from scratch twice, with warnings as errors: with AddressSanitizer and
# UndefinedBehaviorSanitizer, and optimised (Release), since optimised code can behave
# differently. The two builds run side by side; then the whole test suite runs in each.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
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

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$sanitized" --output-on-failure -j "$(nproc)"
ctest --test-dir "$release" --output-on-failure -j "$(nproc)"
