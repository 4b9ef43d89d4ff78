#!/usr/bin/env bash
# Fuzzes the object-file reader and what is built on it for SECONDS in all
# (default 120, shared evenly by the fuzz/fuzz_*.cpp targets) with clang,
# libFuzzer and the sanitizers, from a seed corpus made by the project's own
# writer.  Any crash, leak, timeout, out-of-memory or sanitizer report fails
# the run; the input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
TOTAL_SECONDS=${1:-120}
B=build/fuzz
JOBS=$(nproc)
TARGETS=()
for f in fuzz/fuzz_*.cpp; do TARGETS+=("$(basename "$f" .cpp)"); done
SHARE=$(( TOTAL_SECONDS / ${#TARGETS[@]} ))
if [ "$SHARE" -lt 10 ]; then SHARE=10; fi

GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S . -B "$B" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWLZ_FUZZ=ON -DWLZ_SANITIZE=ON -DWLZ_TESTS=OFF -DWLZ_BENCH=OFF >/dev/null
cmake --build "$B" -j"$JOBS" --target make_seeds "${TARGETS[@]}"

rm -rf "$B/corpus" "$B/seeds" "$B/artifacts"
mkdir -p "$B/seeds" "$B/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$B/fuzz/make_seeds" "$B/seeds"

# -timeout: one input may take at most 10 s.  -malloc_limit_mb: no single
# allocation above 512 MB, so a hostile size that slips through fails.
for t in "${TARGETS[@]}"; do
  echo "== fuzzing $t for $SHARE s"
  mkdir -p "$B/corpus/$t"
  "$B/fuzz/$t" -max_total_time="$SHARE" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
    -artifact_prefix="$B/artifacts/$t-" "$B/corpus/$t" "$B/seeds"
done
echo "fuzz: no failure in ${#TARGETS[@]} target(s), $SHARE s each"
