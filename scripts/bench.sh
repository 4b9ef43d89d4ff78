#!/usr/bin/env bash
# Builds in release mode and runs every benchmark program (bench/bench_*),
# each without arguments.  Ratios are measured side by side within one
# program's run; absolute times on a shared machine mean little.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
cmake -S . -B build/bench "${GEN[@]}" -DCMAKE_BUILD_TYPE=Release -DWLZ_BENCH=ON -DWLZ_TESTS=OFF >/dev/null
cmake --build build/bench -j"$(nproc)"
status=0
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || { echo "$(basename "$b") failed" >&2; status=1; }
done
exit "$status"
