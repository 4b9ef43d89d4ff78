#!/usr/bin/env bash
# Builds everything, makes a demo working folder build/demo whose IN/ holds
# sample .wlz files written by the project's own writer, runs the converter
# there and says where the PNG slices are.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/deps.sh

cmake --preset release >/dev/null
cmake --build --preset release

DEMO=$ROOT/build/demo
rm -rf "$DEMO"
mkdir -p "$DEMO/IN"
"$ROOT/build/release/tools/wlz_make_samples" "$DEMO/IN"

echo
echo "== running wlzconv in $DEMO"
status=0
# Standard input is not a terminal, so the closing "pause" returns at once.
(cd "$DEMO" && "$ROOT/build/release/app/wlzconv" </dev/null) || status=$?
echo
if [ "$status" -ne 0 ]; then
  echo "wlzconv failed with exit status $status" >&2
  exit "$status"
fi
echo "== PNG slices are in $DEMO/OUT/:"
for d in "$DEMO"/OUT/*/; do
  n=$(find "$d" -maxdepth 1 -name 'Slice*.png' | wc -l)
  echo "   $d  ($n slices)"
done
