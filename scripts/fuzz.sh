#!/usr/bin/env bash
# Fuzzes the object-file reader for SECONDS (default 120) with clang,
# libFuzzer and the sanitizers, from a seed corpus made by the project's own
# writer.  Any crash, leak, timeout, out-of-memory or sanitizer report fails
# the run; the input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-120}
B=build/fuzz
JOBS=$(nproc)

GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S . -B "$B" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWLZ_FUZZ=ON -DWLZ_SANITIZE=ON -DWLZ_TESTS=OFF -DWLZ_BENCH=OFF >/dev/null
cmake --build "$B" -j"$JOBS" --target fuzz_readobj make_seeds

rm -rf "$B/corpus" "$B/seeds" "$B/artifacts"
mkdir -p "$B/corpus" "$B/seeds" "$B/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$B/fuzz/make_seeds" "$B/seeds"

# -timeout: one input may take at most 10 s.  -malloc_limit_mb: no single
# allocation above 512 MB, so a hostile size that slips through fails.
"$B/fuzz/fuzz_readobj" -max_total_time="$SECONDS_TO_RUN" -timeout=10 \
  -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$B/artifacts/" \
  "$B/corpus" "$B/seeds"
echo "fuzz: no failure in $SECONDS_TO_RUN s"
