#!/usr/bin/env bash
# Sets up (packages, build), then runs the whole test suite; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"

echo "== the suite again under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/sanitize.sh "$@"

echo "== each fuzz target for 60 s"
scripts/fuzz.sh 60

# Performance stage: a short pass of the benchmarks (they print their table; timings are not
# checked here) and a smoke run of the live measurement, which fails only if a frame is lost.
echo "== benchmarks, short pass"
scripts/bench.sh --quick
echo "== live measurement, smoke run"
scripts/measure.sh --smoke
