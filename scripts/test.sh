#!/usr/bin/env bash
# Builds everything from scratch with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
build=build-test
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DINSTMENU_SANITIZE=ON
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
