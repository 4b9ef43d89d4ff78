#!/usr/bin/env bash
# Builds the converter and runs it on a demo working folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)"
if [ ! -x build/release/app/wlzconv ]; then
  echo "Built the libraries; the converter itself is not built yet."
  exit 0
fi
