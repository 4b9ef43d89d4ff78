#!/usr/bin/env bash
# Builds everything and runs every test twice: once in an optimised build with
# warnings as errors, once under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer; both replay the fuzz corpus.  Then fuzzes the object-file
# reader for FUZZ_SECONDS (default 120).  The builds are CMakePresets.json's
# workflows; any failure, sanitizer report or missing test fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

echo "== release (warnings as errors)"
cmake --workflow --preset release
echo "== sanitizers"
cmake --workflow --preset sanitize
echo "== fuzzing"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-120}"
echo "== all tests passed"
