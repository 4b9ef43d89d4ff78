#!/usr/bin/env bash
# Builds in release mode and runs every benchmark program (bench/bench_*),
# each without arguments, one after the other: the bench workflow of
# CMakePresets.json.  Ratios are measured side by side within one program's
# run; absolute times on a shared machine mean little.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --workflow --preset bench
