#!/usr/bin/env bash
# Fuzzes the object-file reader and what is built on it for SECONDS in all
# (default FUZZ_SECONDS, else 120, shared evenly by the fuzz/fuzz_*.cpp
# targets) with clang, libFuzzer and the sanitizers, from a seed corpus made
# by the project's own writer and the reproducers kept in fuzz/regress/.  Any
# crash, leak, timeout, out-of-memory or sanitizer report fails the run; the
# input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export FUZZ_SECONDS=${1:-${FUZZ_SECONDS:-120}}
cmake --workflow --preset fuzz
