#!/usr/bin/env bash
# Builds everything and runs every test twice: once in an optimised build with
# warnings as errors, once under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer.  Then fuzzes the object-file reader for a bounded time.
# Any failure or sanitizer report fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)

bash scripts/deps.sh

GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi

echo "== build (release, warnings as errors)"
cmake -S . -B build/release "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWLZ_WERROR=ON >/dev/null
cmake --build build/release -j"$JOBS"
echo "== tests (release)"
(cd build/release && ctest --output-on-failure --no-tests=error -j"$JOBS" --timeout 600)

echo "== build (sanitizers)"
cmake -S . -B build/sanitize "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug -DWLZ_WERROR=ON -DWLZ_SANITIZE=ON -DWLZ_BENCH=OFF >/dev/null
cmake --build build/sanitize -j"$JOBS"
echo "== tests (sanitizers)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
(cd build/sanitize && ctest --output-on-failure --no-tests=error -j"$JOBS" --timeout 1200)

if [ -x scripts/fuzz.sh ] && ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  echo "== fuzzing"
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-120}"
fi

echo "== all tests passed"
